#!/usr/bin/env bash
# Builds small programs against fenmark the ways a C or C++ project takes it in: the installed
# CMake package and pkg-config (shared, under any prefix; static, in a /usr multiarch tree staged
# with DESTDIR), and add_subdirectory; each must scan the sample. The installed tool must run
# without LD_LIBRARY_PATH, and an embedding project keep its own build type and install tree.
# usage: run.sh BUILD_DIR SOURCE_DIR SAMPLE
set -euo pipefail
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd) sample=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
fail() {
  echo "consumers: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in include/fenmark.h include/fenmark.hpp lib/pkgconfig/fenmark.pc \
  lib/cmake/fenmark/fenmarkConfig.cmake share/doc/fenmark/LICENSE bin/fenmark; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
ls "$prefix"/lib/libfenmark.so.[0-9]* >/dev/null # the versioned SONAME's file

echo "== the installed tool finds its library"
env -u LD_LIBRARY_PATH "$prefix/bin/fenmark" "$sample" >/dev/null

echo "== find_package(fenmark)"
cmake -S "$source/tests/consumers/find_package" -B "$scratch/fp" "${generator[@]}" \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/fp" >/dev/null
LD_LIBRARY_PATH=$prefix/lib "$scratch/fp/consumer" "$sample"

echo "== pkg-config fenmark"
# shellcheck disable=SC2046
cc -o "$scratch/pc-consumer" "$source/tests/consumers/consumer.c" \
  $(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs fenmark)
LD_LIBRARY_PATH=$prefix/lib "$scratch/pc-consumer" "$sample"

echo "== static library, /usr with its multiarch libdir, staged with DESTDIR"
cmake -S "$source" -B "$scratch/static" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_SHARED_LIBS=OFF -DFENMARK_TESTS=OFF -DFENMARK_TOOL=OFF \
  >/dev/null
cmake --build "$scratch/static" -j4 >/dev/null
stage=$scratch/stage
DESTDIR=$stage cmake --install "$scratch/static" >/dev/null
pc=$(find "$stage/usr/lib" -name fenmark.pc)
[ -n "$pc" ] || fail "no fenmark.pc under $stage/usr/lib"
[ ! -e "$stage/usr/lib/libfenmark.so" ] || fail "a static build installed a shared library"
# shellcheck disable=SC2046
cc -o "$scratch/static-consumer" "$source/tests/consumers/consumer.c" \
  $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --static --cflags --libs fenmark)
env -u LD_LIBRARY_PATH "$scratch/static-consumer" "$sample"
cmake -S "$source/tests/consumers/find_package" -B "$scratch/fp-static" "${generator[@]}" \
  -DCMAKE_PREFIX_PATH="$stage/usr" >/dev/null
cmake --build "$scratch/fp-static" >/dev/null
"$scratch/fp-static/consumer" "$sample"

echo "== add_subdirectory(fenmark)"
cmake -S "$source/tests/consumers/subdirectory" -B "$scratch/sub" "${generator[@]}" \
  -DFENMARK_SOURCE_DIR="$source" >/dev/null
cmake --build "$scratch/sub" >/dev/null
[ ! -e "$scratch/sub/fenmark/tests" ] || fail "the embedded build built fenmark's tests"
"$scratch/sub/consumer" "$sample"
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$scratch/sub/CMakeCache.txt")
[ -z "$build_type" ] || fail "the embedded build set the parent's build type to $build_type"
cmake --install "$scratch/sub" --prefix "$scratch/sub-prefix" >/dev/null
installed=$(cd "$scratch/sub-prefix" && find . -type f | sort)
[ "$installed" = "./bin/consumer" ] || fail "the parent's install has fenmark's files: $installed"
echo "consumers: every way works"
