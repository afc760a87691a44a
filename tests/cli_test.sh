#!/usr/bin/env bash
# The command-line tool: each output format, exit statuses, books that are no regular files,
# standard input, directories, the end of options, escaped titles and paths, and memory that
# stays flat however many headings, books or bytes of a pipe there are.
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

# Standard input gives the file's result, from a file or a pipe, short or long (a long pipe
# goes through a temporary file, which is gone afterwards).
for ((k = 0; k < 40; k++)); do cat "$sample"; done >"$scratch/long.txt"
"$tool" "$scratch/long.txt" >"$scratch/long-text"
for case in "redirect $sample text" "pipe $sample text" "pipe $scratch/long.txt long-text"; do
  read -r how book want <<<"$case"
  got=0
  if [ "$how" = pipe ]; then
    cat "$book" | timeout 5 "$tool" - >"$scratch/out" 2>"$scratch/err" || got=$?
  else
    timeout 5 "$tool" - <"$book" >"$scratch/out" 2>"$scratch/err" || got=$?
  fi
  [ "$got" -eq 0 ] || fail "fenmark - ($how of $(basename "$book")): exit $got"
  cmp -s "$scratch/out" "$scratch/$want" || fail "fenmark - ($how of $(basename "$book")) differs"
done
ls "$scratch" | grep -q '^fenmark-stdin' && fail "a temporary copy of standard input is left"
got=0
cat "$scratch/long.txt" | TMPDIR=$scratch/no-such-dir timeout 5 "$tool" - >"$scratch/out" \
  2>"$scratch/err" || got=$?
[ "$got" -eq 1 ] || fail "a long pipe without a temporary directory: exit $got, expected 1"
grep -q "cannot scan -: cannot make a temporary file in .*/no-such-dir" "$scratch/err" ||
  fail "a long pipe without a temporary directory: message"

# A device on standard input is refused at once, as when named.
for device in /dev/null /dev/zero; do
  got=0
  timeout 5 "$tool" - <"$device" >"$scratch/out" 2>"$scratch/err" || got=$?
  [ "$got" -eq 1 ] || fail "fenmark - <$device: exit $got, expected 1"
  grep -q "cannot scan -: not a regular file" "$scratch/err" || fail "fenmark - <$device: message"
done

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
grep -q "no \*.txt book in the directory .*/empty" "$scratch/err" || fail "an empty directory"
# ... also beside a book, which is still printed.
expect_status 1 "$sample" "$scratch/empty"
grep -q "no \*.txt book in the directory .*/empty" "$scratch/err" ||
  fail "an empty directory beside a book: no message"
cmp -s "$scratch/out" "$scratch/text" || fail "the book beside an empty directory is not printed"
# The extension in any case.
cp "$sample" "$scratch/shelf/c.TXT"
cp "$sample" "$scratch/shelf/d.Txt"
cp "$sample" "$scratch/shelf/e.text"
expect_status 0 --jsonl "$scratch/shelf"
for name in c.TXT d.Txt; do
  [ "$(grep -c "/shelf/$name\"" "$scratch/out")" -eq "$entries" ] || fail "$name in a directory"
done
grep -q 'e.text' "$scratch/out" && fail "e.text taken for a *.txt"
rm "$scratch/shelf/c.TXT" "$scratch/shelf/d.Txt" "$scratch/shelf/e.text"

# -r with a subdirectory that cannot be read: the rest is scanned, the directory named, exit 1.
# Root reads any directory, so the tool then runs as nobody.
as_user=()
[ "$(id -u)" -ne 0 ] || as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
mkdir -p "$scratch/open/shelf/locked" "$scratch/open/shelf/inner"
cp "$sample" "$scratch/open/shelf/a.txt"
cp "$sample" "$scratch/open/shelf/inner/b.txt"
cp "$sample" "$scratch/open/shelf/locked/c.txt"
chmod 755 "$scratch" "$scratch/open"
chmod 000 "$scratch/open/shelf/locked"
if "${as_user[@]}" "$tool" --help >/dev/null 2>&1; then
  got=0
  "${as_user[@]}" timeout 5 "$tool" --jsonl -r "$scratch/open/shelf" >"$scratch/out" \
    2>"$scratch/err" || got=$?
  [ "$got" -eq 1 ] || fail "-r with an unreadable subdirectory: exit $got, expected 1"
  grep -q "cannot read the directory .*/shelf/locked" "$scratch/err" ||
    fail "-r: the unreadable subdirectory is not named"
  for name in a.txt inner/b.txt; do
    [ "$(grep -c "/shelf/$name\"" "$scratch/out")" -eq "$entries" ] ||
      fail "-r: $name beside an unreadable subdirectory"
  done
else
  echo "cli: skipped the unreadable subdirectory (cannot run as another user)"
fi
chmod 700 "$scratch/open/shelf/locked" "$scratch"

# A path that is not UTF-8 is printed as valid UTF-8 in every format.
bad="$scratch/"$'\xff\xfe'"name.txt"
cp "$sample" "$bad"
valid_utf8() {
  ! $have_python || python3 -c 'import sys; open(sys.argv[1], "rb").read().decode()' "$1" 2>/dev/null
}
for format in --json --jsonl --tsv ""; do
  expect_status 0 $format "$bad" "$sample"
  valid_utf8 "$scratch/out" || fail "fenmark $format: a path that is not UTF-8 printed raw"
done
grep -q $'\xef\xbf\xbd\xef\xbf\xbdname.txt' "$scratch/out" ||
  fail "the path's bytes that are not UTF-8 are not U+FFFD"
expect_status 0 --json "$bad" "$sample"
valid_json "$scratch/out" || fail "--json with a path that is not UTF-8: not valid JSON"
rm "$bad"

# Several books on several jobs: each book's output exactly as alone, in the order given, and a
# book that cannot be scanned named in its place.
for format in "" --json --jsonl --tsv; do
  "$tool" $format --jobs 1 "$sample" "$scratch/long.txt" "$scratch/shelf/a.txt" \
    "$scratch/long.txt" >"$scratch/one-job" 2>&1
  expect_status 0 $format --jobs 3 "$sample" "$scratch/long.txt" "$scratch/shelf/a.txt" \
    "$scratch/long.txt"
  cmp -s "$scratch/out" "$scratch/one-job" || fail "fenmark $format --jobs 3 differs from one job"
done
for book in "$sample" "$scratch/long.txt"; do "$tool" --jsonl "$book"; done >"$scratch/alone"
expect_status 1 --jsonl --jobs 4 "$sample" "$scratch/missing.txt" "$scratch/long.txt"
cmp -s "$scratch/out" "$scratch/alone" || fail "--jobs 4 --jsonl: not each book as alone, in order"
grep -q "missing.txt" "$scratch/err" || fail "--jobs 4: the missing book is not named"

# Control characters in a title are escaped in text output, never written raw.
{ printf '\xe7\xac\xac1\xe7\xab\xa0 a\x01b\x1b[31m\n'; head -c 300 /dev/zero | tr '\0' x; } \
  >"$scratch/control.txt"
expect_status 0 "$scratch/control.txt"
grep -qF 'a\u0001b\u001b[31m' "$scratch/out" || fail "control characters are not escaped"
if grep -qP '[\x01\x1b]' "$scratch/out"; then fail "a control character reached the output raw"; fi

# Bad usage: status 2, and a message that says what is wrong.
while IFS='|' read -r args message; do
  # shellcheck disable=SC2086
  expect_status 2 $args
  grep -qF "fenmark: $message" "$scratch/err" || fail "fenmark $args: no message '$message'"
done <<CASES
|no book given
--frobnicate $sample|unknown option --frobnicate
--json --tsv $sample|give at most one of
--legacy --raw $sample|give at most one of --legacy and --raw
--raw --json $sample|--raw prints the list file's bytes only
--legacy $sample $sample|the legacy list is made of one book file at a time
--rules nonsense $sample|unknown rules nonsense
--legacy --rules extended $sample|--rules does not apply to the legacy list
--raw --rules legacy $sample|--rules does not apply to the legacy list
--legacy -|the legacy export reads a book file by its name, not standard input
--raw -|the legacy export reads a book file by its name, not standard input
- -|standard input (-) can be read only once
CASES
expect_status 0 --help
grep -q '^usage: fenmark' "$scratch/out" || fail "--help prints no usage"
# A failed write is an error, even of the usage text.
for args in --help "$sample" "--legacy $sample"; do
  got=0
  # shellcheck disable=SC2086
  timeout 5 "$tool" $args >/dev/full 2>"$scratch/err" || got=$?
  [ "$got" -eq 1 ] || fail "fenmark $args >/dev/full: exit $got, expected 1"
  grep -q "cannot write the output" "$scratch/err" || fail "fenmark $args >/dev/full: message"
done

# Memory stays flat: a book of many headings printed as they come (--json too), a long pipe on
# standard input, and books that finish while an earlier, longer one is scanned. Peaks are of a
# process started from Python, whose own size is then the floor. The sanitizers' allocator keeps
# what is freed, so under them this is not measured.
if $have_python && ! grep -qa __asan_init "$tool"; then
  python3 - "$scratch" <<'PY'
import os, sys
scratch = sys.argv[1]
def book(name, count):
    with open(os.path.join(scratch, name), "w", encoding="utf-8") as f:
        f.writelines(f"第{i}章 一个标题\n" for i in range(1, count + 1))
book("many.txt", 200000)
os.makedirs(os.path.join(scratch, "batch"))
for k in range(60):
    book(f"batch/b{k:02}.txt", 2500)
PY
  peak_kib() { # PIPED_BOOK COPIES ARGS...: peak KiB of ARGS, COPIES of the book on its stdin
    python3 - "$@" <<'PY'
import resource, subprocess, sys
source, copies, args = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
run = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
data = open(source, "rb").read()
for _ in range(copies):
    run.stdin.write(data)
run.stdin.close()
run.wait()
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
  }
  floor=$(peak_kib "$sample" 0 "$tool" --jobs 1 "$sample")
  while IFS='|' read -r what copies args; do
    # shellcheck disable=SC2086
    peak=$(peak_kib "$sample" "$copies" "$tool" $args)
    [ "$peak" -le $((floor + 8192)) ] ||
      fail "memory: $what peaks at $peak KiB, more than 8 MiB above $floor KiB"
  done <<CASES
200 000 headings|0|--jobs 1 $scratch/many.txt
200 000 headings as JSON|0|--json --jobs 1 $scratch/many.txt
a 37 MB pipe|1000|--jobs 1 -
60 books behind a longer one|0|--json --jobs 2 $scratch/many.txt $scratch/batch
CASES
fi

[ "$failures" -eq 0 ] && echo "cli: all checks passed"
exit $((failures > 0))
