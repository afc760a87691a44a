#!/usr/bin/env bash
# Builds the library and the command-line tool, then lists the chapters of the bundled sample.
# usage: scripts/demo.sh [fenmark arguments]   (none: the bundled sample)
set -euo pipefail
cd "$(dirname "$0")/.."

# What a Debian machine needs; installed when missing and we are root.
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v "${CXX:-c++}" >/dev/null || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev googletest)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
    echo "demo.sh: please install: ${need[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target fenmark_cli >/dev/null
[ $# -gt 0 ] || set -- data/sample/xiyouji.txt
exec build/fenmark "$@"
