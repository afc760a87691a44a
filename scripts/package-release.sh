#!/bin/bash
# Builds the x64 and x86 DLLs and packs them for host developers:
#
#   scripts/package-release.sh [OUTPUT-DIRECTORY]     (default build-win64/package)
#
# gives fenmark-VERSION-windows.zip holding USAGE.txt, LICENSE, fenmark.h and, in x64/ and x86/, fenmark.dll
# with its import libraries, fenmark.lib (the format MSVC's link.exe reads) and fenmark.dll.a
# (mingw-w64), and the module-definition file fenmark.def from which dlltool makes them again (one
# per architecture: the x86 one names the function with its __stdcall @8).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build64=${FENMARK_BUILD_WIN64:-$root/build-win64}
build32=${FENMARK_BUILD_WIN32:-$root/build-win32}
out=${1:-$build64/package}

version=$(sed -n 's/^project(fenmark VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=fenmark-${version:?no version in CMakeLists.txt}-windows

FENMARK_WIN_BUILD_TYPE=Release "$root/scripts/build-windows.sh" all >/dev/null

# MSVC reads a header without a byte-order mark in the system code page (and warns, C4819, on a
# Chinese system): ours stays ASCII.
header=$build64/include/fenmark.h  # made by CMake from include/fenmark.h.in
if LC_ALL=C grep -n '[^ -~	]' "$header" >&2; then
  echo "error: $header has bytes outside printable ASCII (above)" >&2
  exit 1
fi

stage=$out/$name
rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage/x64" "$stage/x86"
cp "$header" "$root/LICENSE" "$stage/"
# CR LF and a UTF-8 mark, so that every Notepad shows it right.
{
  printf '\xef\xbb\xbf'
  sed 's/$/\r/' "$root/packaging/USAGE.txt"
} >"$stage/USAGE.txt"

if command -v llvm-dlltool >/dev/null; then
  msvc_lib() { llvm-dlltool -m "$1" -D fenmark.dll -d "$2" -l "$3" ${4:+-k}; }
else
  echo "note: llvm-dlltool not found; fenmark.lib comes from binutils' dlltool" >&2
  msvc_lib() {
    case $1 in
      i386) i686-w64-mingw32-dlltool -D fenmark.dll -d "$2" -l "$3" ${4:+-k} ;;
      *) x86_64-w64-mingw32-dlltool -D fenmark.dll -d "$2" -l "$3" ;;
    esac
  }
fi

for arch in x64 x86; do
  case $arch in
    x64) build=$build64 triple=x86_64-w64-mingw32 machine=i386:x86-64 def=$root/legacy/fenmark.def kill= ;;
    # The x86 import libraries name the function _FindAndCreateAuotBookMark@8, as __stdcall
    # callers ask for it, and import it by its plain name.
    x86) build=$build32 triple=i686-w64-mingw32 machine=i386 def=$root/legacy/fenmark-x86.def kill=1 ;;
  esac
  cp "$def" "$stage/$arch/fenmark.def"
  "$triple-strip" --strip-unneeded -o "$stage/$arch/fenmark.dll" "$build/fenmark.dll"
  cp "$build/fenmark.dll.a" "$stage/$arch/"
  msvc_lib "$machine" "$def" "$stage/$arch/fenmark.lib" $kill
done

# When clang and lld-link are at hand, link a caller the way MSVC would, against fenmark.lib, and
# check that it imports the plain name from fenmark.dll.
if command -v clang >/dev/null && command -v lld-link >/dev/null; then
  check=$out/link-check
  mkdir -p "$check"
  printf '%s\n' 'int __stdcall FindAndCreateAuotBookMark(const char* inputPath, char* outPath);' \
    'int start(void) { char out[518]; return FindAndCreateAuotBookMark("", out); }' >"$check/call.c"
  for arch in x64 x86; do
    case $arch in
      x64) target=x86_64-pc-windows-msvc ;;
      x86) target=i686-pc-windows-msvc ;;
    esac
    clang --target=$target -O2 -c "$check/call.c" -o "$check/call-$arch.obj"
    lld-link /nologo /dll /noentry /nodefaultlib /out:"$check/call-$arch.dll" \
      "$check/call-$arch.obj" "$stage/$arch/fenmark.lib" /export:start >/dev/null
    if ! x86_64-w64-mingw32-objdump -p "$check/call-$arch.dll" | grep -A3 'DLL Name: fenmark.dll' |
      grep -q ' FindAndCreateAuotBookMark$'; then
      echo "error: $arch fenmark.lib does not import FindAndCreateAuotBookMark by its plain name" >&2
      exit 1
    fi
  done
fi

(cd "$out" && zip -q -r -X "$name.zip" "$name")
echo "$out/$name.zip"
