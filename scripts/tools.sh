# Sourced by setup.sh, test.sh and bench/run.sh: the pinned build tools of
# .venv, found by their own location, never through the caller's PATH.
#
#   zyra_tools            sets ZYRA_PY, ZYRA_SWIG, ZYRA_CMAKE, ZYRA_NINJA, ZYRA_CTEST
#                         or stops with the name of the tool that is missing
#   zyra_check_cache DIR  stops unless the CMake cache in DIR names the .venv tools
#   zyra_apt_install PKG...  installs Debian packages (as root), or says which

zyra_tools() {
  local venv="$PWD/.venv"
  ZYRA_PY="$venv/bin/python"
  [ -x "$ZYRA_PY" ] || { echo "setup: no virtual environment at $venv (run scripts/setup.sh)" >&2; exit 1; }
  # The swig package's own launcher sets SWIG_LIB for its binary.
  ZYRA_SWIG="$venv/bin/swig"
  ZYRA_CMAKE="$venv/bin/cmake"
  ZYRA_CTEST="$venv/bin/ctest"
  ZYRA_NINJA="$venv/bin/ninja"
  local tool
  for tool in "$ZYRA_SWIG" "$ZYRA_CMAKE" "$ZYRA_CTEST" "$ZYRA_NINJA"; do
    if [ ! -x "$tool" ]; then
      echo "setup: the pinned tool $(basename "$tool") is missing from $venv/bin;" \
           "install requirements-dev.txt into .venv (scripts/setup.sh does)" >&2
      exit 1
    fi
  done
  export ZYRA_PY ZYRA_SWIG ZYRA_CMAKE ZYRA_CTEST ZYRA_NINJA
}

# Reads one entry of a CMake cache: zyra_cache_value DIR NAME
zyra_cache_value() {
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt" | head -n 1
}

zyra_check_cache() {
  local dir=$1 cache=$1/CMakeCache.txt name value
  [ -f "$cache" ] || { echo "check: no CMake cache in $dir" >&2; exit 1; }
  for name in CMAKE_COMMAND CMAKE_MAKE_PROGRAM ${2:+SWIG_EXECUTABLE}; do
    value=$(zyra_cache_value "$dir" "$name")
    case "$value" in
      "$PWD/.venv/"*) ;;
      *) echo "check: $dir was built with $name=${value:-(none)}, not the pinned tool in $PWD/.venv" >&2
         exit 1 ;;
    esac
  done
}

zyra_apt_install() {
  [ $# -gt 0 ] || return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "setup: installing system packages: $*"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >/dev/null
  else
    echo "setup: please install the system packages: $*" >&2
    exit 1
  fi
}
