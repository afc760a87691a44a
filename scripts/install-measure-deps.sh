#!/usr/bin/env bash
# What scripts/measure-detection.sh needs beyond the build: opencc, which makes the Big5 books
# traditional before they are encoded to code page 950, and python3 for the driver.
set -euo pipefail
need=()
command -v opencc >/dev/null || need+=(opencc)
command -v python3 >/dev/null || need+=(python3)
. "$(dirname "${BASH_SOURCE[0]}")/install-needed.sh"
install_needed install-measure-deps "${need[@]}"
