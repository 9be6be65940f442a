#!/usr/bin/env bash
# Sets everything up and runs the demo programs against the simulated engine:
# the engine's status, modules and console, then a point-to-point move of a
# simulated axis, printed and plotted to point_to_point.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
.venv/bin/python -m pip install -q --disable-pip-version-check -r requirements-demo.txt
.venv/bin/python examples/01_first_device.py
.venv/bin/python examples/02_point_to_point.py "$@"
