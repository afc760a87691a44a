#!/usr/bin/env bash
# The command-line tool: each output format, exit statuses, books that are no regular files,
# standard input, the end of options and escaped titles.
# usage: cli_test.sh PATH/TO/fenmark SAMPLE.txt   (SAMPLE in UTF-8)
set -euo pipefail

tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
sample=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect_status STATUS ARGS...: runs the tool, output in $scratch/out and $scratch/err.
expect_status() {
  local want=$1 got=0
  shift
  timeout 5 "$tool" "$@" >"$scratch/out" 2>"$scratch/err" </dev/null || got=$?
  [ "$got" -eq "$want" ] || fail "fenmark $*: exit $got, expected $want"
}

have_python=false
command -v python3 >/dev/null && have_python=true
valid_json() { ! $have_python || python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$1"; }

# Text: offset, line, level, volume / part / text; each offset is the byte of the heading's 第.
expect_status 0 "$sample"
cp "$scratch/out" "$scratch/text"
[ -s "$scratch/text" ] || fail "no headings in the sample"
if grep -qvP '^[0-9]+\t[0-9]+\t(volume|part|chapter)\t第' "$scratch/text"; then
  fail "a line is not offset<TAB>line<TAB>level<TAB>text"
fi
entries=$(wc -l <"$scratch/text")
cut -f1 "$scratch/text" >"$scratch/offsets"
while read -r offset; do
  [ "$(tail -c +$((offset + 1)) "$sample" | head -c 3)" = "第" ] ||
    fail "offset $offset is not a heading's first byte"
done <"$scratch/offsets"

# JSON: an array of the same headings with every field.
expect_status 0 --json "$sample"
valid_json "$scratch/out" || fail "--json output is not valid JSON"
[ "$(grep -c '{"offset": [0-9]*, "length": [0-9]*, "line": [0-9]*, "level": "[a-z]*", "volume": ".*", "part": ".*", "text": "第.*", "encoding": "utf-8"}' "$scratch/out")" -eq "$entries" ] ||
  fail "--json entries differ from the text entries"
grep -o '"offset": [0-9]*' "$scratch/out" | cut -d' ' -f2 | cmp -s - "$scratch/offsets" ||
  fail "--json offsets differ from the text offsets"

# JSON lines: one object per heading, naming the book.
expect_status 0 --jsonl "$sample"
[ "$(wc -l <"$scratch/out")" -eq "$entries" ] || fail "--jsonl: not one line per heading"
[ "$(grep -c "^{\"book\": \"$sample\", \"offset\": [0-9]*, .*}\$" "$scratch/out")" -eq "$entries" ] ||
  fail "--jsonl lines are not objects naming the book"

# TSV: a header, then the same offsets.
expect_status 0 --tsv "$sample"
[ "$(head -n 1 "$scratch/out")" = $'offset\tlength\tline\tlevel\tvolume\tpart\ttext' ] ||
  fail "--tsv header"
tail -n +2 "$scratch/out" | cut -f1 | cmp -s - "$scratch/offsets" || fail "--tsv offsets differ"

# The legacy list: offset with the UTF-8 bias of 3, TAB, title; as JSON; and the raw bytes.
expect_status 0 --legacy "$sample"
if grep -qvP '^-?[0-9]+\t第' "$scratch/out"; then fail "--legacy: a line is not offset<TAB>title"; fi
cut -f1 "$scratch/out" | while read -r offset; do echo $((offset + 3)); done |
  cmp -s - "$scratch/offsets" || fail "--legacy offsets are not the exact ones less 3"
expect_status 0 --legacy --json "$sample"
valid_json "$scratch/out" || fail "--legacy --json output is not valid JSON"
[ "$(grep -c '{"title": "第.*", "offset": -\?[0-9]*}' "$scratch/out")" -eq "$entries" ] ||
  fail "--legacy --json entries differ from the text entries"
expect_status 0 --raw "$sample"
cmp -s "$scratch/out" "$scratch/quill.txt" || fail "--raw differs from the list file"
[ "$(grep -c $'\r\r$' "$scratch/out")" -eq "$entries" ] || fail "--raw: entries do not end in CR CR LF"

# Standard input gives the file's result.
timeout 5 "$tool" - <"$sample" >"$scratch/out" 2>"$scratch/err" || fail "fenmark -: exit $?"
cmp -s "$scratch/out" "$scratch/text" || fail "fenmark - differs from the book's result"

# -- ends the options: a book may be named -x.
cp "$sample" "$scratch/-x"
(cd "$scratch" && timeout 5 "$tool" -- -x >"$scratch/out" 2>"$scratch/err") || fail "fenmark -- -x"
cmp -s "$scratch/out" "$scratch/text" || fail "fenmark -- -x differs from the book's result"
(cd "$scratch" && expect_status 2 -x)

# A missing book: status 1 and a message naming it; the other books still print.
expect_status 1 "$scratch/no-such-book.txt"
grep -q "fenmark: .*no-such-book.txt" "$scratch/err" || fail "missing book: no message"
expect_status 1 "$scratch/no-such-book.txt" "$sample"
grep -q "no-such-book.txt" "$scratch/err" || fail "missing book among others: no message"
[ "$(grep -c $'\t第' "$scratch/out")" -eq "$entries" ] || fail "the good book is not printed"

# A book in no encoding the library reads (here Latin-1) is named with the reason; the others
# are still printed.
mkdir "$scratch/latin"
for i in $(seq 20); do printf 'D\xe9j\xe0 l\x27\xe9t\xe9 : \xe0 c\xf4t\xe9 de la for\xeat.\n'; done \
  >"$scratch/latin/latin1.txt"
expect_status 1 "$scratch/latin/latin1.txt" "$sample"
grep -q "latin1.txt: not a text encoding this library reads (UTF-8, UTF-16, GBK, Big5)" \
  "$scratch/err" || fail "a Latin-1 book: $(cat "$scratch/err")"
[ "$(grep -c $'\t第' "$scratch/out")" -eq "$entries" ] || fail "the good book after a Latin-1 one"

# A FIFO is refused at once, not read or waited on; a directory stands for its books.
mkfifo "$scratch/fifo"
expect_status 1 "$scratch/fifo"
grep -q "fifo" "$scratch/err" || fail "FIFO: no message"
expect_status 1 --legacy "$scratch/fifo"
expect_status 1 --raw "$scratch"
mkdir -p "$scratch/shelf/inner" "$scratch/empty"
cp "$sample" "$scratch/shelf/a.txt"
cp "$sample" "$scratch/shelf/inner/b.txt"
expect_status 0 --jsonl --jobs 2 "$scratch/shelf"
[ "$(grep -c '"book": ".*/shelf/a.txt"' "$scratch/out")" -eq "$entries" ] || fail "a directory's book"
grep -q 'inner/b.txt' "$scratch/out" && fail "-r not given, yet the inner directory was read"
expect_status 0 --jsonl -r "$scratch/shelf"
[ "$(grep -c 'inner/b.txt' "$scratch/out")" -eq "$entries" ] || fail "-r: the inner directory's book"
expect_status 1 "$scratch/empty"
grep -q "no \*.txt" "$scratch/err" || fail "an empty directory: no message"

# Control characters in a title are escaped in text output, never written raw.
{ printf '\xe7\xac\xac1\xe7\xab\xa0 a\x01b\x1b[31m\n'; head -c 300 /dev/zero | tr '\0' x; } \
  >"$scratch/control.txt"
expect_status 0 "$scratch/control.txt"
grep -qF 'a\u0001b\u001b[31m' "$scratch/out" || fail "control characters are not escaped"
if grep -qP '[\x01\x1b]' "$scratch/out"; then fail "a control character reached the output raw"; fi

# Bad usage: status 2.
expect_status 2
expect_status 2 --frobnicate "$sample"
expect_status 2 --json --tsv "$sample"
expect_status 2 --legacy --raw "$sample"
expect_status 2 --raw --json "$sample"
expect_status 2 --legacy "$sample" "$sample"
expect_status 2 --rules nonsense "$sample"
expect_status 0 --help
grep -q '^usage: fenmark' "$scratch/out" || fail "--help prints no usage"

[ "$failures" -eq 0 ] && echo "cli: all checks passed"
exit $((failures > 0))
