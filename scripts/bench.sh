#!/usr/bin/env bash
# Builds a Release tree with the benchmarks, then runs, side by side, the stage and whole-run
# benchmarks with their in-process baselines (PCRE2 with JIT, a memchr pass), and whole-process
# runs of the tool against `grep -boP` of the same heading rule. Prints the tables.
#
# usage: scripts/bench.sh [Google Benchmark flags, e.g. --benchmark_filter=whole]
# env:   BUILD_DIR (build-bench), RUNS (whole-process runs of each command, 3),
#        FENMARK_BENCH_MIB (the large books' size, 50), FENMARK_CORPUS (the novels to build from)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ensure-deps.sh bench.sh
need=()
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
[ -f /usr/include/pcre2.h ] || need+=(libpcre2-dev)
command -v pkg-config >/dev/null || need+=(pkg-config)
command -v rg >/dev/null || need+=(ripgrep)
. "$(dirname "${BASH_SOURCE[0]}")/install-needed.sh"
install_needed bench.sh "${need[@]}"

build=${BUILD_DIR:-build-bench}
runs=${RUNS:-3}
mib=${FENMARK_BENCH_MIB:-50}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFENMARK_BENCH=ON -DFENMARK_TESTS=OFF \
  >/dev/null
cmake --build "$build" --target fenmark_bench fenmark_cli fenmark_scan_ratio |
  { grep -E "error|warning" || true; }
bench=$build/bench/fenmark_bench
tool=$build/fenmark
export FENMARK_BENCH_DIR=$PWD/$build/bench-books
# The list files go beside the books.
export TMPDIR=$FENMARK_BENCH_DIR
FENMARK_BENCH_MIB=1 "$bench" --make-books >/dev/null
FENMARK_BENCH_MIB=$mib "$bench" --make-books >/dev/null
book() { echo "$FENMARK_BENCH_DIR/book-$1MiB.$2.txt"; }
name() { case $1 in utf8) echo UTF-8 ;; gbk) echo GBK ;; *) echo UTF-16LE ;; esac; }

echo "== machine"
grep -m1 'model name' /proc/cpuinfo | sed 's/.*: /cpu: /'
echo "cores: $(nproc), memory: $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo)"
echo "compiler: $(${CXX:-c++} --version | head -1)"

echo
echo "== in process: stages, whole runs, baselines (CPU time; the pause skipped)"
FENMARK_BENCH_MIB=$mib "$bench" --benchmark_enable_random_interleaving=true "$@"

echo
echo "== whole process, $runs runs each, medians"
# One line per run: wall user sys peak-KiB. The commands take turns, run by run.
samples=$(mktemp -d)
trap 'rm -rf "$samples"' EXIT
pattern=$("$bench" --print-pattern)
for ((r = 0; r < runs; r++)); do
  for enc in utf8 gbk utf16le; do
    "$bench" --time "$tool" --raw "$(book "$mib" $enc)" >>"$samples/tool-$enc"
    "$bench" --time "$bench" --run "$(book "$mib" $enc)" >>"$samples/nopause-$enc"
    "$bench" --time "$bench" --memchr "$(name $enc)" "$(book "$mib" $enc)" >>"$samples/memchr-$enc"
    "$bench" --time "$tool" --raw "$(book 1 $enc)" >>"$samples/small-$enc"
  done
  LC_ALL=C.UTF-8 "$bench" --time grep -boP "$pattern" "$(book "$mib" utf8)" >>"$samples/grep-utf8"
done

# median COLUMN FILE
median() { awk -v c="$1" '{print $c}' "$2" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
size_mib() { awk -v b="$(stat -c %s "$1")" 'BEGIN {printf "%.2f", b / 1048576}'; }
cpu_ms() {  # FILE MiB: (user + sys) per MiB, median over the runs
  awk -v m="$2" '{print ($2 + $3) * 1000 / m}' "$1" | sort -g | awk '{v[NR] = $1} END {printf "%.2f", v[int((NR + 1) / 2)]}'
}
grep_ms=$(cpu_ms "$samples/grep-utf8" "$(size_mib "$(book "$mib" utf8)")")
printf '%-9s %11s %13s %13s %13s %11s %11s %11s %14s\n' encoding "wall (s)" "cpu ms/MiB" \
  "no pause" "grep -boP" "memchr" "no pause/" "no pause/" "peak KiB"
printf '%-9s %11s %13s %13s %13s %11s %11s %11s %14s\n' "" "with pause" "with pause" "cpu ms/MiB" \
  "cpu ms/MiB" "cpu ms/MiB" "grep" "memchr" "1 MiB / $mib MiB"
for enc in utf8 gbk utf16le; do
  m=$(size_mib "$(book "$mib" $enc)")
  wall=$(median 1 "$samples/tool-$enc")
  with=$(cpu_ms "$samples/tool-$enc" "$m")
  without=$(cpu_ms "$samples/nopause-$enc" "$m")
  pass=$(cpu_ms "$samples/memchr-$enc" "$m")
  small=$(median 4 "$samples/small-$enc")
  large=$(median 4 "$samples/tool-$enc")
  g=-
  ratio=-
  if [ $enc = utf8 ]; then
    g=$grep_ms
    ratio=$(awk -v a="$without" -v b="$g" 'BEGIN {printf "%.2f", a / b}')
  fi
  # Run by run, as the two took turns: the machine's drift cancels out of each ratio.
  by_pass=$(paste -d ' ' "$samples/nopause-$enc" "$samples/memchr-$enc" |
    awk '{print ($2 + $3) / ($6 + $7)}' | sort -g |
    awk '{v[NR] = $1} END {printf "%.2f", v[int((NR + 1) / 2)]}')
  printf '%-9s %11.2f %13s %13s %13s %11s %11s %11s %14s\n' $enc "$wall" "$with" "$without" "$g" \
    "$pass" "$ratio" "$by_pass" "$small / $large"
done
echo "(wall and peak: the tool, with the 1 ms pause per block; no pause: the same run in process"
echo " of the benchmark binary with the pause skipped; memchr: its one pass over the same book, as"
echo " a process of the benchmark binary too, and no pause/memchr the median of the run-by-run"
echo " ratios; 1 MiB = 1048576 bytes)"

echo
echo "== the scan against the read+memchr floor, in process, $runs+ runs taking turns, medians"
# A Big5 book of the same size from the development set's Big5 novels, cut at a line end.
big5=$FENMARK_BENCH_DIR/book-${mib}MiB.big5.txt
if [ ! -s "$big5" ] && ls ../shared/toc-corpus/b5-*.txt >/dev/null 2>&1; then
  while [ "$(stat -c %s "$big5" 2>/dev/null || echo 0)" -lt $((mib << 20)) ]; do
    cat ../shared/toc-corpus/b5-*.txt >>"$big5"
  done
  head -c $((mib << 20)) "$big5" | sed '$d' >"$big5.cut" && mv "$big5.cut" "$big5"
fi
books=("$(book "$mib" utf8)" "$(book "$mib" gbk)")
[ -s "$big5" ] && books+=("$big5")
books+=("$(book "$mib" utf16le)")
"$build/bench/fenmark_scan_ratio" --runs $((runs > 7 ? runs : 7)) "${books[@]}"

echo
echo "== the extended rules on UTF-8 against rg, whole process, $runs runs each, medians"
rg_pattern='(^|[ :：]|正文)[ \t　]*第[0-9零一二三四五六七八九十两百千]+[册卷部季集章回节][^\r\n]*'
for ((r = 0; r < runs; r++)); do
  "$bench" --time "$tool" --rules extended --tsv "$(book "$mib" utf8)" >>"$samples/extended-utf8"
  "$bench" --time rg -bo --no-config "$rg_pattern" "$(book "$mib" utf8)" >>"$samples/rg-utf8"
done
m=$(size_mib "$(book "$mib" utf8)")
printf 'fenmark --rules extended: %s cpu ms/MiB; rg -bo: %s cpu ms/MiB; ratio %s\n' \
  "$(cpu_ms "$samples/extended-utf8" "$m")" "$(cpu_ms "$samples/rg-utf8" "$m")" \
  "$(paste -d ' ' "$samples/extended-utf8" "$samples/rg-utf8" | awk '{print ($2 + $3) / ($6 + $7)}' |
    sort -g | awk '{v[NR] = $1} END {printf "%.2f", v[int((NR + 1) / 2)]}')"
