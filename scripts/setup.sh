#!/usr/bin/env bash
# Sets everything up on a fresh machine: system packages, a virtual
# environment in .venv with the pinned build and test tools, and the package
# itself (extension module, device library and simulated engine) installed
# into it. Safe to run again; it only does what is missing. The build uses the
# tools pinned in .venv whatever the caller's PATH holds.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/tools.sh

PY=${PYTHON:-python3}
need_apt=()
command -v g++ >/dev/null 2>&1 || need_apt+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need_apt+=(libgtest-dev)
# The engine reads its machine description (TOML) with toml++ (header only).
[ -f /usr/include/toml++/toml.h ] || need_apt+=(libtomlplusplus-dev)
if command -v "$PY" >/dev/null 2>&1; then
  "$PY" -c 'import ensurepip, venv' >/dev/null 2>&1 || need_apt+=(python3-venv)
  inc=$("$PY" -c 'import sysconfig; print(sysconfig.get_paths()["include"])')
  [ -f "$inc/Python.h" ] || need_apt+=(python3-dev)
else
  need_apt+=(python3 python3-venv python3-dev)
fi
zyra_apt_install ${need_apt[@]+"${need_apt[@]}"}

if [ ! -x .venv/bin/python ]; then
  "$PY" -m venv .venv
fi
.venv/bin/python -m pip install -q --disable-pip-version-check -r requirements-dev.txt
zyra_tools
# No build isolation: the pinned tools of .venv build it (named explicitly, so
# a SWIG, CMake or Ninja elsewhere on PATH is never picked up), and the build
# folder (build/) is kept between runs.
PATH="$PWD/.venv/bin:$PATH" "$ZYRA_PY" -m pip install -q --disable-pip-version-check \
  --no-build-isolation \
  --config-settings="cmake.define.SWIG_EXECUTABLE=$ZYRA_SWIG" \
  --config-settings="cmake.define.CMAKE_MAKE_PROGRAM=$ZYRA_NINJA" \
  --config-settings="cmake.define.Python3_EXECUTABLE=$ZYRA_PY" \
  .
echo "setup: ZYRAApiPython installed into .venv"
