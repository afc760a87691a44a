#!/usr/bin/env bash
# Builds everything with warnings as errors and runs all tests (ctest).
# usage: scripts/test.sh [extra cmake arguments]   (BUILD_DIR picks the build directory)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}

# What a Debian machine needs; installed when missing and we are root.
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v "${CXX:-c++}" >/dev/null || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev googletest)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
    echo "test.sh: please install: ${need[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

cmake -S . -B "$build" -G Ninja -DFENMARK_WERROR=ON "$@"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure
