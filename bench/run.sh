#!/usr/bin/env bash
# Builds the benchmarks and prints every figure with its baseline.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
. scripts/tools.sh
zyra_tools
zyra_check_cache build/python swig
"$ZYRA_CMAKE" -S . -B build/bench -G Ninja -DCMAKE_MAKE_PROGRAM="$ZYRA_NINJA" -DCMAKE_BUILD_TYPE=Release \
  -DPython3_EXECUTABLE="$ZYRA_PY" -DZYRA_BUILD_PYTHON=OFF -DZYRA_BUILD_BENCH=ON >/dev/null
"$ZYRA_CMAKE" --build build/bench --target bench_roundtrip bench_apilog_text bench_engine_cycle bench_intpl_cycle bench_planner_cost zyra_planner_c
zyra_check_cache build/bench
export PATH="$PWD/.venv/bin:$PATH"
.venv/bin/python -m pip install -q --disable-pip-version-check -r bench/requirements.txt
baseline=$(find build/bench -name bench_roundtrip -type f -perm -u+x | head -n 1)
echo "== device library and engine (C++)"
"$baseline"
echo "== Engine cycle with 128 axes in motion (C++)"
"$(find build/bench -name bench_engine_cycle -type f -perm -u+x | head -n 1)"
echo "== Engine cycle with paths and point tables against 128 independent moves (C++)"
"$(find build/bench -name bench_intpl_cycle -type f -perm -u+x | head -n 1)"
echo "== API-log text of 128-axis records against one error text (C++)"
"$(find build/bench -name bench_apilog_text -type f -perm -u+x | head -n 1)"
echo "== Python"
python bench/bench_python.py --baseline "$baseline"
echo "== Process I/O (Python, against a plain copy and a plain call)"
python bench/bench_io.py
echo "== Core motion (Python, recording seam)"
python bench/bench_coremotion.py
echo "== Profile planner (C++ cost, accuracy against a time-optimal reference)"
"$(find build/bench -name bench_planner_cost -type f -perm -u+x | head -n 1)"
python bench/planner/bench_planner_accuracy.py \
  --lib "$(find build/bench -name 'libzyra_planner_c.so' | head -n 1)"
