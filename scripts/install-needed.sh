# Sourced by the scripts: install_needed NAME PACKAGE... installs the Debian packages named when we
# are root on a machine with apt-get; otherwise it says what to install (NAME prefixes the message)
# and exits. Nothing named, nothing done.
install_needed() {
  local name=$1
  shift
  [ $# -gt 0 ] || return 0
  if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
    echo "$name: please install: $*" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}
