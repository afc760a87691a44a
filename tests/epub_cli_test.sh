#!/usr/bin/env bash
# fenmark --epub: an archive that starts as an EPUB must, usage errors, and a book it cannot read.
# usage: epub_cli_test.sh FENMARK BOOK
set -u
tool=$1
book=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0
check() {  # name, expected status, command...
  local name=$1 want=$2
  shift 2
  "$@" >"$dir/out" 2>"$dir/err"
  local got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL $name: status $got, expected $want; stderr: $(cat "$dir/err")"
    fail=1
  fi
}
check "a book" 0 "$tool" --epub "$dir/book.epub" "$book"
if [ "$(head -c 58 "$dir/book.epub" | tail -c 28)" != "mimetypeapplication/epub+zip" ]; then
  echo "FAIL a book: the archive does not open with its stored mimetype"
  fail=1
fi
check "legacy rules" 0 "$tool" --epub "$dir/legacy.epub" --rules legacy "$book"
check "no book" 2 "$tool" --epub "$dir/x.epub"
check "unknown rules" 2 "$tool" --epub "$dir/x.epub" --rules other "$book"
check "two books" 2 "$tool" --epub "$dir/x.epub" "$book" "$book"
check "a missing book" 1 "$tool" --epub "$dir/x.epub" "$dir/missing.txt"
grep -q "missing.txt" "$dir/err" || { echo "FAIL a missing book: not named"; fail=1; }
[ ! -e "$dir/x.epub" ] || { echo "FAIL a missing book: an archive was left"; fail=1; }
check "an unwritable archive" 1 "$tool" --epub "$dir/no/such/x.epub" "$book"
grep -q "no/such/x.epub" "$dir/err" || { echo "FAIL an unwritable archive: not named"; fail=1; }
exit "$fail"
