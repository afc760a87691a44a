#!/usr/bin/env bash
# Measures FENMARK_E_ENCODING: of Japanese, Korean, French and German manual pages in Shift-JIS,
# EUC-KR, Latin-1 and Windows-1252, and of ELF, PNG, ZIP and gzip files, how many are refused
# (none may be read as Chinese); every Chinese book of ../shared and of the project must scan
# exactly as the baseline revision scans it. Prints a table; exits 1 on anything unexpected.
# usage: scripts/measure-encodings.sh [--baseline REV] [--shared DIR]   (REV: default the
#        merge base with main, or HEAD when there is no main)
set -euo pipefail
cd "$(dirname "$0")/.."
baseline=$(git merge-base HEAD main 2>/dev/null || git rev-parse HEAD)
shared=../shared
while [ $# -gt 0 ]; do
  case $1 in
    --baseline) baseline=$(git rev-parse "$2"); shift 2 ;;
    --shared) shared=$2; shift 2 ;;
    *) echo "usage: $0 [--baseline REV] [--shared DIR]" >&2; exit 2 ;;
  esac
done

# The texts: translated manual pages (the Korean ones come with the base system's packages).
need=()
for language in ja fr de; do
  [ -d /usr/share/man/$language ] && [ -n "$(ls /usr/share/man/$language)" ] || need+=(manpages-$language)
done
command -v python3 >/dev/null || need+=(python3)
. "$(dirname "${BASH_SOURCE[0]}")/install-needed.sh"
install_needed measure-encodings "${need[@]}"
. scripts/ensure-deps.sh measure-encodings

build=build-measure-encodings
rm -rf "$build/baseline-src"
mkdir -p "$build/baseline-src"
git archive "$baseline" | tar -x -C "$build/baseline-src"
for which in current baseline; do
  src=.
  [ $which = baseline ] && src=$build/baseline-src
  cmake -S "$src" -B "$build/$which" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFENMARK_TESTS=OFF >/dev/null
  cmake --build "$build/$which" -j4 --target fenmark >/dev/null
done
echo "baseline: $(git log -1 --format='%h %s' "$baseline")"
exec python3 scripts/measure_encodings.py --lib "$build/current/libfenmark.so" \
  --baseline "$build/baseline/libfenmark.so" --shared "$shared"
