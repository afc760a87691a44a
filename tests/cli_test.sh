#!/usr/bin/env bash
# The command-line tool: exit statuses and its three output modes.
# usage: cli_test.sh PATH/TO/fenmark SAMPLE.txt
set -euo pipefail

tool=$1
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
  "$tool" "$@" >"$scratch/out" 2>"$scratch/err" </dev/null || got=$?
  [ "$got" -eq "$want" ] || fail "fenmark $*: exit $got, expected $want"
}

# Text: offset, TAB, title; one line per entry.
expect_status 0 "$sample"
cp "$scratch/out" "$scratch/text"
[ -s "$scratch/text" ] || fail "no entries for the sample"
if grep -qvP '^-?[0-9]+\t第' "$scratch/text"; then fail "a line is not offset<TAB>title"; fi
entries=$(wc -l <"$scratch/text")

# JSON: the same entries.
expect_status 0 --json "$sample"
[ "$(head -c 1 "$scratch/out")" = "[" ] || fail "--json does not print an array"
[ "$(grep -c '"title": "第.*", "offset": -\?[0-9]*}' "$scratch/out")" -eq "$entries" ] ||
  fail "--json entries differ from the text entries"
if command -v python3 >/dev/null; then
  python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$scratch/out" ||
    fail "--json output is not valid JSON"
fi

# Raw: the list file's bytes, each entry ending in CR CR LF.
expect_status 0 --raw "$sample"
cmp -s "$scratch/out" "$scratch/quill.txt" || fail "--raw differs from the list file"
[ "$(grep -c $'\r\r$' "$scratch/out")" -eq "$entries" ] || fail "--raw: entries do not end in CR CR LF"

# A missing book: status 1 and a message naming it.
expect_status 1 "$scratch/no-such-book.txt"
grep -q "fenmark: cannot open .*no-such-book.txt" "$scratch/err" || fail "missing book: no message"

# Bad usage: status 2.
expect_status 2
expect_status 2 --frobnicate "$sample"
expect_status 2 "$sample" "$sample"
expect_status 2 --json --raw "$sample"
expect_status 0 --help
grep -q '^usage: fenmark' "$scratch/out" || fail "--help prints no usage"

[ "$failures" -eq 0 ] && echo "cli: all checks passed"
exit $((failures > 0))
