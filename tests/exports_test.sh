#!/usr/bin/env bash
# The shared library exports the one function hosts import, and nothing else.
# usage: exports_test.sh LIBRARY
set -euo pipefail
symbols=$(nm -D --defined-only "$1" | awk '$2 ~ /^[A-Za-z]$/ && $2 != "A" {print $3}' | sort)
if [ "$symbols" != "FindAndCreateAuotBookMark" ]; then
  echo "unexpected exports:" >&2
  echo "$symbols" >&2
  exit 1
fi
echo "exports: FindAndCreateAuotBookMark only"
