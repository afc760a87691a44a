#!/usr/bin/env bash
# Builds the library and the command-line tool, then lists the chapters of the bundled sample.
# usage: scripts/demo.sh [fenmark arguments]   (none: the bundled sample)
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/ensure-deps.sh demo.sh

cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target fenmark_cli >/dev/null
[ $# -gt 0 ] || set -- data/sample/xiyouji.txt
exec build/fenmark "$@"
