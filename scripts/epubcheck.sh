#!/usr/bin/env bash
# Writes the EPUB of each book with the tool and validates it with Debian's epubcheck: any fatal,
# error or warning fails, and so does a navigation that is not the tool's headings of the book
# (scripts/epub_nav_matches.py). Arguments ending in .epub are validated as they are.
# usage: scripts/epubcheck.sh [--tool PATH] BOOK.txt|FILE.epub...   (installs epubcheck as root)
set -euo pipefail
cd "$(dirname "$0")/.."
tool=build/fenmark
if [ "${1:-}" = "--tool" ]; then
  tool=$2
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: scripts/epubcheck.sh [--tool PATH] BOOK|EPUB..." >&2; exit 2; }

jar=/usr/share/java/epubcheck.jar
if [ ! -f "$jar" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "epubcheck.sh: install epubcheck (apt-get install epubcheck)" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends epubcheck >/dev/null \
    || { apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
           apt-get install -y -qq --no-install-recommends epubcheck >/dev/null; }
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
n=0
for book in "$@"; do
  n=$((n + 1))
  case "$book" in
    *.epub) cp "$book" "$out/$n.epub" ;;
    *)
      "$tool" --epub "$out/$n.epub" "$book"
      "$tool" --json "$book" >"$out/$n.json"
      python3 scripts/epub_nav_matches.py "$out/$n.epub" "$out/$n.json" \
        || { echo "FAIL  $book: the navigation is not its headings"; touch "$out/nav-failed"; }
      ;;
  esac
  printf '%s\t%s\n' "$out/$n.epub" "$book" >>"$out/list"
done

# One Java process per archive, four at a time.
check() {
  local log
  log=$(java -jar /usr/share/java/epubcheck.jar "$1" 2>&1) || true
  if grep -q 'Messages: 0 fatals / 0 errors / 0 warnings' <<<"$log"; then
    echo "ok    $2"
  else
    echo "FAIL  $2"
    grep -E '^(FATAL|ERROR|WARNING)' <<<"$log" | head -20
  fi
}
export -f check
cut -f1,2 "$out/list" | tr '\t' '\n' | xargs -d '\n' -n 2 -P 4 bash -c 'check "$0" "$1"' \
  | tee "$out/results"
failed=$(grep -c '^FAIL' "$out/results" || true)
echo "epubcheck: $((n - failed)) of $n without an error or a warning"
[ "$failed" -eq 0 ] && [ ! -e "$out/nav-failed" ]
