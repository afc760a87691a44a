#!/usr/bin/env bash
# Measures DetectBookEncoding on every book of /work/shared/corpus and /work/shared/toc-corpus in
# seven encodings and five variants each; prints a table and a total, exits 1 on any miss.
# usage: scripts/measure-detection.sh [--verbose] [--legacy] [--shared DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-measure-deps.sh
. scripts/ensure-deps.sh measure-detection
build=build-measure
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFENMARK_TESTS=OFF >/dev/null
cmake --build "$build" -j4 --target fenmark_core >/dev/null
"${CXX:-c++}" -std=c++17 -O2 -fPIC -shared -I. -I"$build/include" scripts/detect_shim.cpp \
  "$build/libfenmark_core.a" -o "$build/libdetect_shim.so"
exec python3 scripts/measure_detection.py --lib "$build/libdetect_shim.so" "$@"
