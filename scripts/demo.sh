#!/usr/bin/env bash
# Sets everything up and runs the demo program against the simulated engine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec .venv/bin/python examples/01_first_device.py "$@"
