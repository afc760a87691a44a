#!/usr/bin/env bash
# The shared library exports the legacy function hosts import, the modern C API and its EPUB
# writer, nothing else.
# usage: exports_test.sh LIBRARY
set -euo pipefail
expected="FindAndCreateAuotBookMark
fenmark_epub_file
fenmark_epub_memory
fenmark_error_message
fenmark_result_free
fenmark_scan_file
fenmark_scan_file_all
fenmark_scan_memory
fenmark_scan_memory_all
fenmark_version"
symbols=$(nm -D --defined-only "$1" | awk '$2 ~ /^[A-Za-z]$/ && $2 != "A" {print $3}' | LC_ALL=C sort)
if [ "$symbols" != "$expected" ]; then
  echo "unexpected exports:" >&2
  echo "$symbols" >&2
  exit 1
fi
echo "exports: the legacy export and the modern API only"
