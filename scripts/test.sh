#!/usr/bin/env bash
# Builds everything with warnings as errors and runs all tests (ctest).
# usage: scripts/test.sh [extra cmake arguments]   (BUILD_DIR picks the build directory)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}

. scripts/ensure-deps.sh test.sh

cmake -S . -B "$build" -G Ninja -DFENMARK_WERROR=ON "$@"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure
