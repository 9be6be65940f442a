#!/usr/bin/env bash
# Sets everything up on a fresh machine: system packages, a virtual
# environment in .venv with the pinned build and test tools, and the package
# itself (extension module, device library and simulated engine) installed
# into it. Safe to run again; it only does what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

need_apt=()
command -v g++ >/dev/null 2>&1 || need_apt+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need_apt+=(libgtest-dev)
if [ ${#need_apt[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "setup: installing system packages: ${need_apt[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${need_apt[@]}" >/dev/null
  else
    echo "setup: please install the system packages: ${need_apt[*]}" >&2
    exit 1
  fi
fi

PY=${PYTHON:-python3}
if [ ! -x .venv/bin/python ]; then
  "$PY" -m venv .venv
fi
.venv/bin/python -m pip install -q --disable-pip-version-check -r requirements-dev.txt
# No build isolation: the pinned tools of .venv build it, and the build
# folder (build/) is kept between runs.
.venv/bin/python -m pip install -q --disable-pip-version-check --no-build-isolation .
echo "setup: ZYRAApiPython installed into .venv"
