# Sourced by the scripts: installs what a Debian machine lacks for the build, when we are root.
# usage: . scripts/ensure-deps.sh NAME   (NAME prefixes the message)
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v "${CXX:-c++}" >/dev/null || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev googletest)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
. "$(dirname "${BASH_SOURCE[0]}")/install-needed.sh"
install_needed "$1" "${need[@]}"
