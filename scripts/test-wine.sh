#!/bin/bash
# Runs fenmark.dll (x64 and x86) under Wine and checks it against the native library:
#   - the DLL's exports (exactly one, undecorated), imports (system DLLs only) and version
#     resource (the project's version);
#   - a missing input (result 0, empty list file), a known GBK line, a path in code page 936,
#     under code page 1252 (USAGE.txt: a GBK book gives 1 and an empty list, Big5 its headings),
#     the import library (a host linked against it), and one made again with dlltool from the
#     release's module-definition file as USAGE.txt tells; on x86, when clang and lld-link are
#     at hand, the MSVC recipe of USAGE.txt too;
#   - every end-to-end and corpus input, and inputs made here (invalid bytes inside titles, Big5,
#     4 GiB): result and list file byte-identical to the native run. Inputs listed in
#     tests/windows/wine-differs.txt, where Windows' own decoding of invalid bytes gives other
#     titles or offsets, are checked separately: same result, same number of entries, the last
#     one complete;
#   - a host that loads and frees the DLL 1000 times, with a call in each cycle and without: memory
#     and handles stay flat, and the DLL stays loaded after its first FreeLibrary (it pins itself
#     as it is loaded);
#   - the modern API from a host whose callback is declared FENMARK_CDECL, on x86 built with
#     stdcall as its default (-mrtd): the same headings as natively; and such a host whose
#     callback lacks the convention does not compile;
#   - the PE headers (Windows 6.0, Vista), the version resource's CompanyName and LegalCopyright,
#     and no path of the build machine inside the import libraries;
#   - a UTF-8 book whose first twelve high bytes end inside a character: its headings listed.
#   - a host that holds a book open for writing: the modern API scans it and fails on a write
#     during its scan, the legacy export cannot open it;
#
#   scripts/test-wine.sh [--no-build] [x64] [x86]     (default: build, then both)
#
# Environment: FENMARK_WINE_WORK (scratch directory, default build-win64/wine-tests; its Wine
# prefix is made afresh on every run and removed after it unless FENMARK_WINE_KEEP is set),
# FENMARK_BUILD_WIN64, FENMARK_BUILD_WIN32,
# FENMARK_BUILD_NATIVE_WIN (native reference build, default build-native-win).
# Prints "N passed, N failed"; exits 1 when anything failed.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
build64=${FENMARK_BUILD_WIN64:-$root/build-win64}
build32=${FENMARK_BUILD_WIN32:-$root/build-win32}
native=${FENMARK_BUILD_NATIVE_WIN:-$root/build-native-win}
work=${FENMARK_WINE_WORK:-$build64/wine-tests}
data=$root/tests/data
differs_list=$root/tests/windows/wine-differs.txt

build=1
arches=()
for arg in "$@"; do
  case $arg in
    --no-build) build=0 ;;
    x64 | x86) arches+=("$arg") ;;
    *)
      echo "usage: $0 [--no-build] [x64] [x86]" >&2
      exit 2
      ;;
  esac
done
[ ${#arches[@]} -eq 0 ] && arches=(x64 x86)

passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() {
  failed=$((failed + 1))
  echo "FAIL: $*"
}
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f s", b - a }'; }
die() {
  echo "error: $*" >&2
  echo "$passed passed, $((failed + 1)) failed"
  exit 1
}

# ---- builds ----

if [ $build -eq 1 ]; then
  t=$(now)
  "$root/scripts/build-windows.sh" all >/dev/null || die "cross build failed"
  cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFENMARK_TESTS=OFF \
    >/dev/null || die "native configure failed"
  cmake --build "$native" --target fenmark >/dev/null || die "native build failed"
  echo "builds: $(elapsed "$t")"
fi
native_host=$native/fenmark_native_host
${CC:-cc} -std=c11 -O2 -Wall -Wextra -Werror -I"$native/include" \
  "$root/tests/windows/native_host.c" -L"$native" -lfenmark -Wl,-rpath,"$native" \
  -o "$native_host" || die "native host build failed"
native_modern_host=$native/fenmark_native_modern_host
${CC:-cc} -std=c11 -O2 -Wall -Wextra -Werror -I"$native/include" \
  "$root/tests/windows/modern_host.c" -L"$native" -lfenmark -Wl,-rpath,"$native" \
  -o "$native_modern_host" || die "native modern host build failed"

# ---- the inputs ----

case_files=()
for dir in "$data/e2e" "$data/corpus" "$data/detect"; do
  [ -d "$dir" ] || continue
  while IFS= read -r -d '' f; do
    case_files+=("$f")
  done < <(find "$dir" -type f ! -name '*.md' ! -name 'README*' ! -name '*.expected' \
    ! -name '*.list' ! -name '.*' -print0 | sort -z)
done
declare -A differs=()
if [ -f "$differs_list" ]; then
  while IFS= read -r line; do
    line=${line%%#*}
    line=$(echo "$line" | tr -d '[:space:]')
    [ -n "$line" ] && differs[$line]=1
  done <"$differs_list"
fi
rel() {
  case $1 in
    "$data"/*) echo "${1#"$data"/}" ;;
    *) echo "${1#"$work"/}" ;;
  esac
}
case_id() { rel "$1" | tr '/' '_'; }

# ---- native reference lists ----

rm -rf "$work"
mkdir -p "$work/native" "$work/tmp" "$work/samples" "$work/invalid"

# The release zip as host developers unpack it.
zip=$("$root/scripts/package-release.sh" "$work/package") || die "packaging failed"
unzip -q "$zip" -d "$work/release" || die "cannot unpack $zip"
release=$(echo "$work"/release/fenmark-*-windows)
[ -f "$release/LICENSE" ] || die "the release zip has no LICENSE"

# The worked GBK line: AB CR LF, then a heading and a space-separated word, then CR LF.
sample=$work/samples/第一册.txt
printf 'AB\r\n\xb5\xda1\xd5\xc2 X\r\n' >"$sample"
printf '\xb5\xda1\xd5\xc2X  3\r\r\n' >"$work/samples/expected.list"
cp "$sample" "$work/samples/gbk.txt" # a name that code page 1252 can spell

# Invalid bytes inside titles. Where Wine decodes them as our own converter does, they join the
# equality set; where it does not, the Windows-decoding set.
gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
filler=$(printf '%.0s正文内容，正文内容。\n' 1 2 3 4 5 6)
{
  gbk "序言"$'\n'"$filler"$'\n'"第一章 欧元"; printf '\x80'; gbk "与私用区"; printf '\xaa\xa1\xfe\x50\xff'
  gbk $'\n'"$filler"$'\n'"第二章 结尾"$'\n'
} >"$work/invalid/gbk-single-bytes.txt"
{
  printf '\xef\xbb\xbf%s\n%s\n第一章 坏' "序言" "$filler"; printf '\xc0\x80\x80\xf0\x90'
  printf '%s\n%s\n第二章 结尾\n' "第" "$filler"
} >"$work/invalid/utf8-ill-formed.txt"
# Characters without a code page 936 form in titles: each unit becomes '?', the line stays whole.
printf '\xef\xbb\xbf序言\n%s\n第一章 笑\xf0\x9f\x98\x80脸\xc2\xa0尾\n%s\n第二章 丙\n' "$filler" \
  "$filler" >"$work/invalid/utf8-unencodable.txt"
# Wine takes a lead byte and the non-trail byte after it as one '?'.
{
  gbk "序言"$'\n'"$filler"$'\n'"第一章 甲"; printf '\x81\x7f'; gbk "乙"$'\n'"$filler"$'\n'"第二章 丙"$'\n'
} >"$work/invalid/gbk-lead-without-trail.txt"
# Wine gives one U+FFFD fewer for an encoded surrogate or a sequence above U+10FFFF.
{
  printf '\xef\xbb\xbf%s\n%s\n第一章 甲' "序言" "$filler"; printf '\xed\xa0\x80\xf4\x90\x80\x80'
  printf '乙\n%s\n第二章 丙\n' "$filler"
} >"$work/invalid/utf8-surrogate.txt"
# Big5, decoded through code page 950 (the corpus has none). Line numbers of varying width make
# block ends fall inside characters, so the cut-character handling is exercised there too.
awk 'BEGIN {
  split("一 二 三 四 五 六 七 八 九 十 十一 十二", n, " ")
  for (c = 1; c <= 12; c++) {
    printf "第%s回 話說天下大勢之%s\r\n", n[c], n[c]
    for (l = 1; l <= 40 + c; l++) printf "(%d) 話說天下大勢，分久必合，合久必分。\r\n", c * l
  }
}' | iconv -f UTF-8 -t BIG5 >"$work/invalid/big5-chapters.txt"
case_files+=("$work/invalid/big5-chapters.txt")
# A heading whose title is cut inside a character by the first block's end (byte 10240): the
# converter must refuse the cut block rather than substitute for the half character.
cut_title() { # ENCODING FIRST-LINE HEADING TITLE
  local head
  head=$(printf '%s\n第一章 起\n' "$2" | iconv -f UTF-8 -t "$1")
  local fill=$((10240 - 7 - 1 - ${#head})) # the heading and a space end at byte 10239
  {
    printf '%s' "$head"
    for ((; fill > 80; fill -= 80)); do printf '%079d\n' 0; done
    printf '%0*d\n' $((fill - 1)) 0
    printf '%s %s\n%s\n第三章 尾\n' "$3" "$4" "$2" | iconv -f UTF-8 -t "$1"
  }
}
LC_ALL=C cut_title GBK "正文内容" "第二章" "甲乙丙丁" >"$work/invalid/gbk-cut-title.txt"
LC_ALL=C cut_title BIG5 "plain text" "第二回" "話說天下" >"$work/invalid/big5-cut-title.txt"
case_files+=("$work/invalid/gbk-cut-title.txt" "$work/invalid/big5-cut-title.txt")
# 4 GiB, sparse: beyond 32-bit positions, refused before any read.
truncate -s 4G "$work/invalid/four-gib.txt"
case_files+=("$work/invalid/four-gib.txt")
case_files+=("$work/invalid/gbk-single-bytes.txt" "$work/invalid/utf8-ill-formed.txt"
  "$work/invalid/utf8-unencodable.txt"
  "$work/invalid/gbk-lead-without-trail.txt" "$work/invalid/utf8-surrogate.txt")
t=$(now)
for f in "${case_files[@]}"; do
  id=$(case_id "$f")
  # A private temporary directory: others may be running the library at the same time.
  TMPDIR=$work/tmp TMP=$work/tmp TEMP=$work/tmp "$native_host" "$f" "$work/native/$id.list" \
    >"$work/native/$id.out" 2>&1 || die "native run failed on $(rel "$f")"
done
echo "native reference runs (${#case_files[@]} inputs): $(elapsed "$t")"

# ---- Wine ----

command -v wine >/dev/null || die "wine not installed (scripts/install-windows-deps.sh)"
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer
unset DISPLAY WAYLAND_DISPLAY
# Wine takes the system ANSI code page from the locale's name: 936, as on simplified Chinese.
wine_locale=zh_CN.UTF-8
# A run that Wine itself broke off (its client lost the wineserver: "wine client error") says
# nothing about the DLL, so it is run once more; any other outcome stands as it is.
run_wine() {
  local out err rc try
  out=$(mktemp "$work/wine-out.XXXXXX")
  err=$(mktemp "$work/wine-err.XXXXXX")
  for try in 1 2; do
    LC_ALL=$wine_locale wine "$@" >"$out" 2>"$err"
    rc=$?
    [ $rc -ne 0 ] && [ $try = 1 ] && grep -q 'wine client error' "$err" || break
    echo "note: Wine lost its server on [$*]; run again" >&2
    wineserver -w 2>/dev/null
  done
  cat "$out"
  cat "$err" >&2
  rm -f "$out" "$err"
  return $rc
}

t=$(now)
run_wine wineboot -i >"$work/wineboot.log" 2>&1 || die "wineboot failed (see $work/wineboot.log)"
wineserver -w
echo "wine prefix: $(elapsed "$t")"

winpath() { echo "Z:${1//\//\\}"; }

check_binary() {
  local arch=$1 dll=$2 format=$3 objdump=$4
  local dump names imports bad
  dump=$($objdump -p "$dll" 2>/dev/null) || {
    fail "$arch: objdump cannot read $dll"
    return
  }
  if $objdump -f "$dll" | grep -q "file format $format"; then pass; else fail "$arch: not $format"; fi
  names=$(echo "$dump" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p')
  local expected="FindAndCreateAuotBookMark fenmark_epub_file fenmark_epub_memory fenmark_error_message fenmark_result_free fenmark_scan_file fenmark_scan_file_all fenmark_scan_memory fenmark_scan_memory_all fenmark_version"
  if [ "$(echo $names)" = "$expected" ]; then
    pass
  else
    fail "$arch: exports are [$(echo "$names" | tr '\n' ' ')], not exactly $expected"
  fi
  imports=$(echo "$dump" | sed -n 's/^\s*DLL Name: //p')
  bad=$(echo "$imports" | grep -viE '^(kernel32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$')
  if [ -z "$bad" ] && echo "$imports" | grep -qix 'kernel32.dll'; then
    pass
  else
    fail "$arch: imports [$(echo "$imports" | tr '\n' ' ')] are not system DLLs only"
  fi
  local version resource
  version=$(sed -n 's/^project(fenmark VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
  resource=$("${objdump%objdump}windres" -i "$dll" -O rc 2>&1)
  if echo "$resource" | grep -q "^ *FILEVERSION ${version//./, }, 0$" &&
    echo "$resource" | grep -q "VALUE \"ProductVersion\", \"$version\"" &&
    echo "$resource" | grep -q 'VALUE "FileDescription", "fenmark' &&
    echo "$resource" | grep -q 'VALUE "CompanyName", "[^"]' &&
    echo "$resource" | grep -q 'VALUE "LegalCopyright", "Copyright'; then
    pass
  else
    fail "$arch: no version resource for $version: $(echo "$resource" | tr '\n' ' ' | head -c 300)"
  fi
  # The DLL needs Vista (slim reader/writer locks); its headers must not promise older systems.
  local subsystem os
  subsystem=$(echo "$dump" | awk '/^MajorSubsystemVersion/ { a = $2 } /^MinorSubsystemVersion/ { b = $2 } END { print a "." b }')
  os=$(echo "$dump" | awk '/^MajorOSystemVersion/ { a = $2 } /^MinorOSystemVersion/ { b = $2 } END { print a "." b }')
  if [ "$subsystem" = 6.0 ] && [ "$os" = 6.0 ]; then
    pass
  else
    fail "$arch: PE headers say subsystem $subsystem, system $os, not 6.0 (Vista)"
  fi
}

# An import library holds no path of the machine it was made on (dlltool names its symbols
# after the output path it was given).
check_no_build_path() {
  local arch=$1 lib=$2 pattern found
  # The path as it is, and as dlltool spells it in symbols (_work_src_build_win32_...).
  pattern="$root|$(echo "$root" | sed 's/[^A-Za-z0-9]/_/g')|build[-_]win"
  if [ ! -f "$lib" ]; then
    fail "$arch: no import library $lib"
  elif found=$(strings -a "$lib" | grep -E "$pattern"); then
    fail "$arch: $lib holds a build path: $(echo "$found" | head -3 | tr '\n' ' ')"
  else
    pass
  fi
}

# run_host ARCH NAME OUT-BASE INPUT [linked]: the host's output in OUT-BASE.out, list in .list
run_host() {
  local arch=$1 input=$3 base=$4 linked=${5:-}
  local dir=$work/$arch
  if [ -n "$linked" ]; then
    run_wine "$(winpath "$dir/fenmark_host_linked.exe")" "$(winpath "$input")" \
      "$(winpath "$base.list")" >"$base.out" 2>&1
  else
    run_wine "$(winpath "$dir/fenmark_host.exe")" "$(winpath "$dir/fenmark.dll")" \
      "$(winpath "$input")" "$(winpath "$base.list")" >"$base.out" 2>&1
  fi
}
result_of() { sed -n 's/^result \([0-9-]*\)\r\?$/\1/p' "$1"; }

crcrlf_lines() { grep -c $'\r\r$' "$1" || true; }
# Empty, or its last line complete.
ends_whole() { [ ! -s "$1" ] || [ "$(tail -c 3 "$1" | od -An -tx1 | tr -d ' \n')" = 0d0d0a ]; }

test_arch() {
  local arch=$1 build format triple
  case $arch in
    x64) build=$build64 format=pei-x86-64 triple=x86_64-w64-mingw32 ;;
    x86) build=$build32 format=pei-i386 triple=i686-w64-mingw32 ;;
  esac
  local dir=$work/$arch
  mkdir -p "$dir/out"
  cp "$build/fenmark.dll" "$build/tests/windows/fenmark_host.exe" \
    "$build/tests/windows/fenmark_host_linked.exe" "$build/tests/windows/fenmark_reload_host.exe" \
    "$build/tests/windows/fenmark_modern_host.exe" "$build/tests/windows/fenmark_sharing_host.exe" \
    "$dir/" || {
    fail "$arch: build outputs missing in $build"
    return
  }
  check_binary "$arch" "$dir/fenmark.dll" "$format" "$triple-objdump"
  check_no_build_path "$arch" "$build/fenmark.dll.a"
  check_no_build_path "$arch" "$release/$arch/fenmark.dll.a"
  check_no_build_path "$arch" "$release/$arch/fenmark.lib"

  local t
  t=$(now)
  # A missing input: result 0 and an empty list file.
  if run_host "$arch" missing "$work/nonexistent.txt" "$dir/out/missing" &&
    [ "$(result_of "$dir/out/missing.out")" = 0 ] && [ -f "$dir/out/missing.list" ] &&
    [ ! -s "$dir/out/missing.list" ]; then
    pass
  else
    fail "$arch: missing input: $(tr '\n' ' ' <"$dir/out/missing.out")"
  fi
  if grep -q '^acp 936.\?$' "$dir/out/missing.out"; then
    pass
  else
    fail "$arch: Wine's ANSI code page is not 936 (is the $wine_locale locale installed?)"
  fi

  # The book is the list file itself: result 0, and the book is left as it was.
  local list_win list_unix
  list_win=$(sed -n 's/^list \(.*\)\r\?$/\1/p' "$dir/out/missing.out")
  list_unix=$(LC_ALL=$wine_locale winepath -u "$list_win" 2>/dev/null | tr -d '\r')
  if [ -n "$list_unix" ] && cp "$sample" "$list_unix" && run_host "$arch" self "$list_unix" "$dir/out/self" &&
    [ "$(result_of "$dir/out/self.out")" = 0 ] && cmp -s "$list_unix" "$sample"; then
    pass
  else
    fail "$arch: the book as its own list file: $(tr '\n' ' ' <"$dir/out/self.out" 2>/dev/null)"
  fi

  # The GBK sample, by its name in code page 936, through both hosts.
  local how
  for how in "" linked; do
    if run_host "$arch" sample "$sample" "$dir/out/sample$how" $how &&
      [ "$(result_of "$dir/out/sample$how.out")" = 1 ] &&
      cmp -s "$dir/out/sample$how.list" "$work/samples/expected.list"; then
      pass
    else
      fail "$arch: GBK sample ${how:-loaded} host: $(tr '\n' ' ' <"$dir/out/sample$how.out")"
    fi
  done

  # Load and free 1000 times, with a call in each cycle and without: the DLL pins itself as it is
  # loaded, so nothing accumulates either way.
  local mode
  for mode in call load; do
    if run_wine "$(winpath "$dir/fenmark_reload_host.exe")" "$(winpath "$dir/fenmark.dll")" \
      "$(winpath "$sample")" 1020 $mode >"$dir/out/reload-$mode.out" 2>&1; then
      pass
    else
      fail "$arch: $mode cycles: memory or handles grew, or the DLL was not pinned"
    fi
    echo "$arch: $(tr -d '\r' <"$dir/out/reload-$mode.out" | tr '\n' ';' | sed 's/;$//; s/;/; /g')"
  done

  # The modern API: a host whose callback is FENMARK_CDECL (on x86 built with -mrtd, stdcall by
  # default) finds what the native library finds.
  local book expected got
  for book in "$root/data/sample/xiyouji.txt" "$data"/corpus/sanguo.*.txt; do
    expected=$("$native_modern_host" "$book" 2>&1)
    got=$(run_wine "$(winpath "$dir/fenmark_modern_host.exe")" "$(winpath "$book")" 2>&1 | tr -d '\r')
    if [ "$got" = "$expected" ] && [ "${got#result 0 headings }" != "$got" ]; then
      pass
    else
      fail "$arch: modern API host on $(rel "$book"): [$got], native [$expected]"
    fi
  done
  if [ "$arch" = x86 ]; then
    # The README's callback without FENMARK_CDECL in a stdcall-default host: refused at compile
    # time, where it would unbalance the stack at the first heading; with it, accepted.
    local convention
    for convention in FENMARK_CDECL ""; do
      printf '%s\n' '#include "fenmark.h"' \
        "static int $convention Count(const fenmark_heading* h, void* user) { (void)h; (void)user; return 0; }" \
        'int FENMARK_CDECL main(void) { int n = 0; return fenmark_scan_file("b", 0, Count, &n, 0); }' \
        >"$dir/callback.c"
      if "$triple-gcc" -std=c11 -mrtd -Wall -Werror -fsyntax-only -I"$build/include" \
        "$dir/callback.c" >"$dir/callback.log" 2>&1; then
        if [ -n "$convention" ]; then pass; else fail "$arch: a stdcall callback compiles"; fi
      elif [ -n "$convention" ]; then
        fail "$arch: a FENMARK_CDECL callback does not compile: $(head -3 "$dir/callback.log" | tr '\n' ' ')"
      elif grep -q 'incompatible-pointer-types' "$dir/callback.log"; then
        pass
      else
        fail "$arch: a stdcall callback refused for another reason: $(head -3 "$dir/callback.log" | tr '\n' ' ')"
      fi
    done
  fi

  # A UTF-8 book whose first twelve high bytes end inside a character (乔治·奥威尔): still UTF-8,
  # its 第1节 listed (GBK B5 DA 31 BD DA), as natively.
  local cut=$data/detect/1984-excerpt.utf8.lf.txt
  if run_host "$arch" cut "$cut" "$dir/out/window-cut" &&
    [ "$(result_of "$dir/out/window-cut.out")" = 1 ] &&
    LC_ALL=C grep -q $'^\xb5\xda1\xbd\xda  ' "$dir/out/window-cut.list"; then
    pass
  else
    fail "$arch: UTF-8 book cut by the detection's window: $(od -An -c "$dir/out/window-cut.list" | head -2 | tr '\n' ' ')"
  fi

  # A book another program holds open for writing: the modern API reads it and sees a write
  # during its scan, the legacy export keeps its readers-only sharing (tests/windows/sharing_host.c).
  cp "$root/data/sample/xiyouji.txt" "$dir/out/shared-book.txt"
  if run_wine "$(winpath "$dir/fenmark_sharing_host.exe")" "$(winpath "$dir/fenmark.dll")" \
    "$(winpath "$dir/out/shared-book.txt")" >"$dir/out/sharing.out" 2>&1; then
    pass
  else
    fail "$arch: a book held for writing: $(grep -a FAIL "$dir/out/sharing.out" | tr -d '\r' | tr '\n' ' ')"
  fi

  # A Western system (Wine takes code page 1252 from the C locale): a GBK book decodes with the
  # system code page to no heading at all, a Big5 one with code page 950 as on a Chinese system.
  local big5=$work/invalid/big5-chapters.txt
  if LC_ALL=C wine "$(winpath "$dir/fenmark_host.exe")" "$(winpath "$dir/fenmark.dll")" \
    "$(winpath "$work/samples/gbk.txt")" "$(winpath "$dir/out/acp1252-gbk.list")" \
    >"$dir/out/acp1252-gbk.out" 2>&1 &&
    grep -q '^acp 1252.\?$' "$dir/out/acp1252-gbk.out" &&
    [ "$(result_of "$dir/out/acp1252-gbk.out")" = 1 ] && [ ! -s "$dir/out/acp1252-gbk.list" ] &&
    LC_ALL=C wine "$(winpath "$dir/fenmark_host.exe")" "$(winpath "$dir/fenmark.dll")" \
      "$(winpath "$big5")" "$(winpath "$dir/out/acp1252-big5.list")" >/dev/null 2>&1 &&
    cmp -s "$dir/out/acp1252-big5.list" "$work/native/$(case_id "$big5").list"; then
    pass
  else
    fail "$arch: code page 1252: $(tr '\n' ' ' <"$dir/out/acp1252-gbk.out")"
  fi

  # The import library made again from the release's fenmark.def with the command in USAGE.txt,
  # and a host linked against it: on x86 it must ask for _FindAndCreateAuotBookMark@8 and import
  # the plain name.
  local shipped=$release/$arch regen=$dir/regen
  mkdir -p "$regen"
  if cp "$shipped/fenmark.dll" "$regen/" &&
    "$triple-dlltool" -k -d "$shipped/fenmark.def" -l "$regen/fenmark.dll.a" &&
    "$triple-gcc" -std=c11 -O2 -Wall -Wextra -Werror -municode -static-libgcc \
      -DFENMARK_HOST_LINKED -I"$release" "$root/tests/windows/host.c" "$regen/fenmark.dll.a" \
      -o "$regen/fenmark_host_linked.exe" >"$regen/build.log" 2>&1 &&
    run_wine "$(winpath "$regen/fenmark_host_linked.exe")" "$(winpath "$sample")" \
      "$(winpath "$regen/sample.list")" >"$regen/sample.out" 2>&1 &&
    [ "$(result_of "$regen/sample.out")" = 1 ] &&
    cmp -s "$regen/sample.list" "$work/samples/expected.list"; then
    pass
  else
    fail "$arch: import library from the shipped fenmark.def: $(cat "$regen/build.log" \
      "$regen/sample.out" 2>/dev/null | tr '\n' ' ')"
  fi

  local f id r_native r_wine n_equal=0 n_differs=0
  for f in "${case_files[@]}"; do
    id=$(case_id "$f")
    if ! run_host "$arch" "$id" "$f" "$dir/out/$id"; then
      fail "$arch: $(rel "$f"): host failed: $(tr '\n' ' ' <"$dir/out/$id.out")"
      continue
    fi
    r_native=$(result_of "$work/native/$id.out")
    r_wine=$(result_of "$dir/out/$id.out")
    if [ -n "${differs[$(rel "$f")]:-}" ]; then
      n_differs=$((n_differs + 1))
      if [ "$r_wine" = "$r_native" ] && ends_whole "$dir/out/$id.list" &&
        [ "$(crcrlf_lines "$dir/out/$id.list")" = "$(crcrlf_lines "$work/native/$id.list")" ]; then
        pass
      else
        fail "$arch: $(rel "$f") (Windows decoding): result $r_wine vs native $r_native," \
          "$(crcrlf_lines "$dir/out/$id.list") lines vs $(crcrlf_lines "$work/native/$id.list")"
      fi
    else
      n_equal=$((n_equal + 1))
      if [ "$r_wine" = "$r_native" ] && cmp -s "$dir/out/$id.list" "$work/native/$id.list"; then
        pass
      else
        fail "$arch: $(rel "$f"): result $r_wine vs native $r_native; $(cmp "$dir/out/$id.list" \
          "$work/native/$id.list" 2>&1 | head -1)"
      fi
    fi
  done
  echo "$arch: $n_equal equality inputs, $n_differs Windows-decoding inputs, wine runs: $(elapsed "$t")"
}

# The MSVC recipe of USAGE.txt for an x86 import library: lib.exe makes none that works from a
# .def alone, so a stub of the function is linked with the plain export list, the shipped
# x64/fenmark.def. lld-link stands in for link.exe; the caller has no C runtime and exits with 0
# when the export gave 1.
check_msvc_recipe() {
  if ! command -v clang >/dev/null || ! command -v lld-link >/dev/null; then
    echo "x86: no clang or lld-link, MSVC import library recipe not checked"
    return
  fi
  local dir=$work/x86/msvc
  mkdir -p "$dir"
  printf '%s\n' 'int __stdcall FindAndCreateAuotBookMark(const char* in, char* out) { return 0; }' \
    'int fenmark_scan_file(void) { return 0; }' 'int fenmark_scan_memory(void) { return 0; }' \
    'int fenmark_error_message(void) { return 0; }' 'int fenmark_version(void) { return 0; }' \
    'int fenmark_scan_file_all(void) { return 0; }' 'int fenmark_scan_memory_all(void) { return 0; }' \
    'void fenmark_result_free(void) {}' \
    'int fenmark_epub_file(void) { return 0; }' 'int fenmark_epub_memory(void) { return 0; }' \
    >"$dir/stub.c"
  printf '%s\n' 'int __stdcall FindAndCreateAuotBookMark(const char* inputPath, char* outPath);' \
    'int start(void) { char out[518]; return FindAndCreateAuotBookMark("book.txt", out) == 1 ? 0 : 1; }' \
    >"$dir/caller.c"
  if ! cp "$release/x86/fenmark.dll" "$release/x64/fenmark.def" "$dir/" ||
    ! cp "$sample" "$dir/book.txt"; then
    fail "x86: MSVC import library recipe: cannot set up $dir"
    return
  fi
  if (
    cd "$dir" &&
      clang --target=i686-pc-windows-msvc -w -c stub.c -o stub.obj &&
      lld-link /nologo /dll /noentry /nodefaultlib /machine:x86 /def:fenmark.def stub.obj \
        /out:stub.dll /implib:fenmark.lib &&
      clang --target=i686-pc-windows-msvc -O2 -c caller.c -o caller.obj &&
      lld-link /nologo /entry:start /subsystem:console /nodefaultlib caller.obj fenmark.lib \
        /out:caller.exe &&
      run_wine caller.exe
  ) >"$dir/log" 2>&1; then
    pass
  else
    fail "x86: MSVC import library recipe: $(tr '\n' ' ' <"$dir/log")"
  fi
}

for arch in "${arches[@]}"; do
  test_arch "$arch"
  [ "$arch" = x86 ] && check_msvc_recipe
done
wineserver -k 2>/dev/null || true
# The prefix holds a copy of Wine's system files (over 1 GB); every run makes its own anyway.
[ -n "${FENMARK_WINE_KEEP:-}" ] || rm -rf "$WINEPREFIX"

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
