#!/usr/bin/env bash
# The tool's two whole-process figures, from a Release build:
#  1. peak resident memory on a 500 MB book against a 1 MB book (the same text repeated),
#     default output and --json: the headings are printed as they are found, so the peak should
#     not grow with the book or its headings;
#  2. wall time of --jobs 8 against --jobs 1 over ten copies of each development book.
# Books are built in a temporary directory, removed at the end. Medians of RUNS runs, the
# commands taking turns. Needs the development books (their MANIFEST.tsv) and iconv.
#
# usage: scripts/bench-tool.sh
# env:   BUILD_DIR (build-bench-tool), RUNS (5), BIG_MB (500), JOBS (8), COPIES (10),
#        FENMARK_DEV_BOOKS (../shared/toc-corpus: the development books)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x /usr/bin/time ]; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends time >/dev/null
  else
    echo "bench-tool.sh: please install GNU time (/usr/bin/time)" >&2
    exit 1
  fi
fi

build=${BUILD_DIR:-build-bench-tool}
runs=${RUNS:-5}
big_mb=${BIG_MB:-500}
jobs=${JOBS:-8}
copies=${COPIES:-10}
dev=${FENMARK_DEV_BOOKS:-../shared/toc-corpus}
ls "$dev"/*.txt >/dev/null || {
  echo "bench-tool.sh: no development books in $dev" >&2
  exit 1
}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFENMARK_TESTS=OFF >/dev/null
cmake --build "$build" --target fenmark_cli | { grep -E "error:|warning:" || true; }
tool=$PWD/$build/fenmark
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# median: of the numbers on standard input
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# peak_kib ARGS...: the tool's peak resident KiB, its output discarded
peak_kib() { /usr/bin/time -f %M "$tool" "$@" 2>&1 >/dev/null | tail -1; }
# wall_s ARGS...: the tool's wall seconds, its output discarded
wall_s() { /usr/bin/time -f %e "$tool" "$@" 2>&1 >/dev/null | tail -1; }

echo "== machine"
grep -m1 'model name' /proc/cpuinfo | sed 's/.*: /cpu: /'
echo "cores: $(nproc), load average: $(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "== peak memory: a $big_mb MB book against a 1 MB book, --jobs 1"
# The GBK development books in UTF-8, one after another, repeated: about 48 000 headings in 500 MB.
awk -F'\t' '$2 == "gbk" {print $1}' "$dev/MANIFEST.tsv" | while read -r book; do
  iconv -c -f GB18030 -t UTF-8 "$dev/$book"
done >"$work/round.txt"
while [ "$(stat -c %s "$work/big.txt" 2>/dev/null || echo 0)" -lt $((big_mb * 1000000)) ]; do
  cat "$work/round.txt" >>"$work/big.txt"
done
head -c $((big_mb * 1000000)) "$work/big.txt" | sed '$d' >"$work/big-cut.txt"
mv "$work/big-cut.txt" "$work/big.txt"
head -c 1000000 "$work/big.txt" | sed '$d' >"$work/small.txt"
for book in small big; do
  echo "$book: $(stat -c %s "$work/$book.txt") bytes, $("$tool" --jobs 1 "$work/$book.txt" | wc -l) headings"
done
printf '%-8s %14s %14s %14s\n' output "1 MB (KiB)" "$big_mb MB (KiB)" "difference"
for format in text --json; do
  args=(--jobs 1)
  [ $format = text ] || args+=("$format")
  small=$(for ((r = 0; r < runs; r++)); do peak_kib "${args[@]}" "$work/small.txt"; done | median)
  big=$(for ((r = 0; r < runs; r++)); do peak_kib "${args[@]}" "$work/big.txt"; done | median)
  printf '%-8s %14s %14s %14s\n' $format "$small" "$big" $((big - small))
done
# The same books through a pipe on standard input (a long one goes to a temporary file there).
pipe_kib() { cat "$1" | TMPDIR=$work /usr/bin/time -f %M "$tool" --jobs 1 - 2>&1 >/dev/null | tail -1; }
small=$(for ((r = 0; r < runs; r++)); do pipe_kib "$work/small.txt"; done | median)
big=$(for ((r = 0; r < runs; r++)); do pipe_kib "$work/big.txt"; done | median)
printf '%-8s %14s %14s %14s\n' "- (pipe)" "$small" "$big" $((big - small))
rm "$work/big.txt" "$work/round.txt"

echo
echo "== --jobs $jobs against --jobs 1: $copies copies of each development book"
mkdir "$work/shelf"
for ((c = 0; c < copies; c++)); do
  for book in "$dev"/*.txt; do cp "$book" "$work/shelf/$c-$(basename "$book")"; done
done
echo "$(ls "$work/shelf" | wc -l) books, $(du -sm "$work/shelf" | cut -f1) MiB"
wall_s --jobs 1 "$work/shelf" >/dev/null # the page cache warmed
printf '%-8s %14s %14s %24s\n' output "--jobs 1 (s)" "--jobs $jobs (s)" "speed-up (run by run)"
for format in text --tsv; do
  args=()
  [ $format = text ] || args+=("$format")
  : >"$work/one"
  : >"$work/many"
  : >"$work/ratios"
  for ((r = 0; r < runs; r++)); do
    one=$(wall_s "${args[@]}" --jobs 1 "$work/shelf")
    many=$(wall_s "${args[@]}" --jobs "$jobs" "$work/shelf")
    echo "$one" >>"$work/one"
    echo "$many" >>"$work/many"
    awk -v a="$one" -v b="$many" 'BEGIN {print a / b}' >>"$work/ratios"
  done
  printf '%-8s %14s %14s %24.2f\n' $format "$(median <"$work/one")" "$(median <"$work/many")" \
    "$(median <"$work/ratios")"
done
echo "(wall seconds and peaks: medians of $runs runs; the speed-up is the median of the ratios of"
echo " runs taken in turn)"
