#!/usr/bin/env bash
# Runs the unit tests, the fault tests and the command-line tool under valgrind memcheck: any
# invalid access, use of an undefined value or leak fails the script.
#
# usage: scripts/valgrind.sh [gtest filter]   (default: every test; the memory-measuring tests
#                                              skip themselves under valgrind)
#   BUILD_DIR   build directory (build-valgrind)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-valgrind}
filter=${1:-*}

if ! command -v valgrind >/dev/null; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends valgrind >/dev/null
  else
    echo "valgrind.sh: please install valgrind" >&2
    exit 1
  fi
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENMARK_WERROR=ON >/dev/null
cmake --build "$build" --target fenmark_tests fenmark_seam_tests fenmark_cli

export FENMARK_UNDER_VALGRIND=1
memcheck=(valgrind --tool=memcheck --quiet --error-exitcode=1 --leak-check=full
  --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible
  --track-origins=yes)

status=0
for tests in fenmark_tests fenmark_seam_tests; do
  echo "== valgrind: $tests"
  if ! "${memcheck[@]}" "$build/tests/$tests" --gtest_filter="$filter" --gtest_brief=1; then
    echo "valgrind.sh: $tests failed under memcheck" >&2
    status=1
  fi
done
echo "== valgrind: fenmark on the bundled sample"
scratch=$(mktemp -d)
if ! TMPDIR=$scratch "${memcheck[@]}" "$build/fenmark" data/sample/xiyouji.txt >/dev/null; then
  echo "valgrind.sh: fenmark failed under memcheck" >&2
  status=1
fi
rm -rf "$scratch"
exit $status
