#!/bin/sh
# Installs what the WebAssembly build and the web tests need on a Debian machine: Emscripten
# (with node-acorn, which Debian's emcc loads for its -O2 passes), Node and npm, Chromium and a
# CJK font for the browser test and its screenshot, epubcheck for the EPUB the page makes, and
# web/'s npm packages from its lock file.
# Safe to run again.
set -eu
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
export DEBIAN_FRONTEND=noninteractive

need=""
# Node and npm from Debian unless the machine has them already (another Node bundles its npm,
# which Debian's npm package conflicts with).
command -v node >/dev/null 2>&1 || need="$need nodejs"
command -v npm >/dev/null 2>&1 || need="$need npm"
for p in emscripten node-acorn chromium fonts-wqy-microhei cmake ninja-build g++ epubcheck; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    need="$need $p"
  fi
done
if [ -n "$need" ]; then
  $SUDO apt-get update -q
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -q --no-install-recommends $need
fi

# playwright-core only: the browser is Debian's chromium, never a downloaded one.
cd web
if [ -f package-lock.json ]; then
  npm ci --no-audit --no-fund
else
  npm install --no-audit --no-fund
fi
