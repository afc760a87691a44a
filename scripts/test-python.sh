#!/usr/bin/env bash
# The Python package as its users take it, then its pytest suite. No package index is needed:
#   1. pip install ./python into a fresh venv (no system site packages): the README's install;
#   2. python3 -m build --no-isolation: an sdist, and a wheel built from that sdist alone;
#   3. pip install -e ./python into a fresh venv, imported from outside the tree;
#   4. pytest on the wheel of 2, in a venv that sees Debian's pytest and mypy.
# usage: scripts/test-python.sh [pytest arguments]
#   PYTHON      the interpreter (default /usr/bin/python3, Debian's, whose pytest and build are apt's)
#   WORK_DIR    where the venvs and the dist are made anew (default build-python)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
python=${PYTHON:-/usr/bin/python3}
work=${WORK_DIR:-$repo/build-python}

# Debian's packages for each module the run uses.
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || command -v make >/dev/null || need+=(ninja-build)
command -v "${CXX:-c++}" >/dev/null || need+=(g++)
if [ -x "$python" ]; then
  "$python" -c "import ensurepip, venv" 2>/dev/null || need+=(python3-venv)
  "$python" -c "import pytest" 2>/dev/null || need+=(python3-pytest)
  "$python" -c "import build" 2>/dev/null || need+=(python3-build)
  "$python" -c "import mypy" 2>/dev/null || need+=(python3-mypy)
else
  need+=(python3 python3-venv python3-pytest python3-build python3-mypy)
fi
. "$(dirname "${BASH_SOURCE[0]}")/install-needed.sh"
install_needed test-python.sh "${need[@]}"

rm -rf "$work"
mkdir -p "$work"
export PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_INPUT=1 PIP_NO_INDEX=1
sample=$repo/data/sample/xiyouji.txt
# Imports the package from outside the tree and scans the sample.
check_import() {
  (cd "$work" && "$1/bin/python" -c '
import sys, fenmark
headings = fenmark.scan(sys.argv[1])
assert headings and headings[0].level == "chapter", headings
print(f"{sys.argv[2]}: fenmark {fenmark.__version__}, {len(headings)} headings")' "$sample" "$2")
}

echo "== pip install ./python in a fresh venv"
"$python" -m venv "$work/fresh"
"$work/fresh/bin/python" -m pip install -q --no-build-isolation "$repo/python"
check_import "$work/fresh" "fresh venv"

echo "== python3 -m build --no-isolation: sdist, and the wheel from it"
"$python" -m build --no-isolation --outdir "$work/dist" "$repo/python" >"$work/build.log" 2>&1 || {
  cat "$work/build.log" >&2
  exit 1
}
ls "$work/dist"/fenmark-*.tar.gz "$work/dist"/fenmark-*.whl

echo "== pip install -e ./python"
"$python" -m venv "$work/editable"
"$work/editable/bin/python" -m pip install -q --no-build-isolation -e "$repo/python"
check_import "$work/editable" "editable install"

echo "== pytest on the wheel"
"$python" -m venv --system-site-packages "$work/test"
"$work/test/bin/python" -m pip install -q "$work/dist"/fenmark-*.whl
# From outside the source tree, so that the installed package (with its library) is imported.
cd "$work"
status=0
"$work/test/bin/python" -m pytest -p no:cacheprovider "$repo/python/tests" "$@" || status=$?
if [ "$status" -eq 5 ]; then
  echo "test-python.sh: pytest collected no tests" >&2
fi
exit "$status"
