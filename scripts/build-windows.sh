#!/bin/sh
# Cross-builds fenmark.dll and the Windows test hosts with mingw-w64.
#   scripts/build-windows.sh [x64|x86|all]    (default all)
# Build directories: $FENMARK_BUILD_WIN64 (build-win64) and $FENMARK_BUILD_WIN32 (build-win32).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
which=${1:-all}
type=${FENMARK_WIN_BUILD_TYPE:-Release}

build_one() {
  dir=$1
  triple=$2
  cmake -S "$root" -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$triple.cmake" \
    -DCMAKE_BUILD_TYPE="$type" -DFENMARK_TESTS=OFF >/dev/null
  cmake --build "$dir" --target fenmark fenmark_host fenmark_host_linked fenmark_reload_host \
    fenmark_modern_host fenmark_sharing_host
}

case $which in
  x64 | all) build_one "${FENMARK_BUILD_WIN64:-$root/build-win64}" x86_64-w64-mingw32 ;;
esac
case $which in
  x86 | all) build_one "${FENMARK_BUILD_WIN32:-$root/build-win32}" i686-w64-mingw32 ;;
esac
case $which in
  x64 | x86 | all) ;;
  *)
    echo "usage: $0 [x64|x86|all]" >&2
    exit 2
    ;;
esac
