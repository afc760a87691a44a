#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer), runs again
# every input kept in fuzz/regressions/, then fuzzes each target for a bounded time, all targets
# at once. An input that crashes, hangs, leaks or breaks an invariant is moved to
# fuzz/regressions/TARGET/ (commit it with the fix) and the script fails.
#
# usage: scripts/fuzz.sh [SECONDS_PER_TARGET [TARGET...]]   (default 30 s; all targets)
#   BUILD_DIR   build directory (build-fuzz); its fuzz-corpus/ grows from run to run
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-30}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_export fuzz_headings fuzz_codecs fuzz_api fuzz_raw_scan fuzz_epub)
build=${BUILD_DIR:-build-fuzz}

# Debian's clang only recommends its runtimes (libFuzzer's among them): a machine set up without
# recommends has clang++ but cannot link a fuzz target.
fuzzer_runtime() { [ -f "$(clang++ -print-runtime-dir)/libclang_rt.fuzzer-$(uname -m).a" ]; }
if ! command -v clang++ >/dev/null || ! fuzzer_runtime; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      clang libclang-rt-dev >/dev/null
  else
    echo "fuzz.sh: please install clang libclang-rt-dev" >&2
    exit 1
  fi
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENMARK_FUZZ=ON -DFENMARK_SANITIZE=address,undefined \
  -DFENMARK_TESTS=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
# The targets write their inputs to files under TMPDIR: memory-backed is twice as fast.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Seeds: small slices of the test novels, in all their encodings; the export also gets slices
# longer than one 10240-byte block.
slice() { dd if="$1" of="$4" iflag=skip_bytes,count_bytes skip="$2" count="$3" status=none; }
make_seeds() {
  local target=$1 dir=$build/fuzz-seeds/$1 f name
  rm -rf "$dir"
  mkdir -p "$dir"
  for f in tests/data/corpus/*.txt; do
    name=$(basename "$f" .txt)
    case $target in
      fuzz_export)
        slice "$f" 0 1500 "$dir/$name.head"
        slice "$f" 0 12000 "$dir/$name.block"
        slice "$f" 9000 3000 "$dir/$name.cut"
        ;;
      fuzz_headings)
        case $name in *utf16le*) ;; *) continue ;; esac
        slice "$f" 2 2048 "$dir/$name.head"
        slice "$f" 6000 2048 "$dir/$name.middle"
        ;;
      fuzz_codecs)
        slice "$f" 0 300 "$dir/$name.head"
        slice "$f" 5001 1024 "$dir/$name.middle"
        ;;
      fuzz_api | fuzz_epub)
        slice "$f" 0 2000 "$dir/$name.head"
        slice "$f" 8000 4000 "$dir/$name.cut"
        ;;
      fuzz_raw_scan)
        # The first byte picks the encoding, the second the copies: the file's own encoding.
        local codec=0
        case $name in *gbk*) codec=1 ;; *utf16le*) codec=3 ;; *utf16be*) codec=4 ;; esac
        { printf "\\$(printf %o $codec)\\003"; head -c 6000 "$f"; } >"$dir/$name.head"
        { printf "\\$(printf %o $codec)\\000"; tail -c 12000 "$f"; } >"$dir/$name.tail"
        ;;
    esac
  done
}

options() {
  case $1 in
    fuzz_export) echo "-max_len=24576 -dict=$root/fuzz/export.dict" ;;
    fuzz_headings) echo "-max_len=8192 -dict=$root/fuzz/headings.dict" ;;
    fuzz_codecs) echo "-max_len=2048 -dict=$root/fuzz/export.dict" ;;
    fuzz_api | fuzz_epub) echo "-max_len=24576 -dict=$root/fuzz/export.dict" ;;
    fuzz_raw_scan) echo "-max_len=24576 -dict=$root/fuzz/export.dict" ;;
  esac
}

status=0
echo "== fuzz regressions"
for t in "${targets[@]}"; do
  shopt -s nullglob
  kept=(fuzz/regressions/"$t"/*)
  shopt -u nullglob
  [ ${#kept[@]} -gt 0 ] || continue
  if ! "$build/fuzz/$t" "${kept[@]}" >"$build/$t.regressions.log" 2>&1; then
    echo "$t: a kept input fails again, see $build/$t.regressions.log" >&2
    status=1
  else
    echo "$t: ${#kept[@]} kept inputs pass"
  fi
done

echo "== fuzzing ${seconds} s per target: ${targets[*]}"
pids=()
for t in "${targets[@]}"; do
  make_seeds "$t"
  mkdir -p "$build/fuzz-corpus/$t" "$build/fuzz-artifacts/$t"
  # shellcheck disable=SC2046
  "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$t/" $(options "$t") \
    "$build/fuzz-corpus/$t" "$build/fuzz-seeds/$t" >"$build/$t.log" 2>&1 &
  pids+=($!)
done
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$t.log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$build/$t.log" | tail -n 1)
  echo "$t: $result, ${runs:-?} runs, ${rate:-?} exec/s (log: $build/$t.log)"
  shopt -s nullglob
  found=("$build/fuzz-artifacts/$t"/*)
  shopt -u nullglob
  if [ "$result" != ok ] || [ ${#found[@]} -gt 0 ]; then
    status=1
    tail -n 40 "$build/$t.log" >&2
    if [ ${#found[@]} -gt 0 ]; then
      mkdir -p "fuzz/regressions/$t"
      mv "${found[@]}" "fuzz/regressions/$t/"
      echo "$t: kept ${#found[@]} failing input(s) in fuzz/regressions/$t/" >&2
    fi
  fi
done
exit $status
