#!/usr/bin/env bash
# Sets everything up, then builds and runs every test: the C++ suites
# (GoogleTest through CTest), the same suites built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the Python suite (pytest) against the
# installed package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

export PATH="$PWD/.venv/bin:$PATH"
jobs=$(nproc 2>/dev/null || echo 2)

build_cpp() {  # build folder, extra cmake arguments...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DZYRA_BUILD_PYTHON=OFF -DZYRA_BUILD_TESTS=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

echo "== C++ tests"
build_cpp build/cpp -DCMAKE_BUILD_TYPE=Release
ctest --test-dir build/cpp --output-on-failure -j "$jobs" --no-tests=error

echo "== C++ tests with AddressSanitizer and UndefinedBehaviorSanitizer"
build_cpp build/asan -DCMAKE_BUILD_TYPE=Debug -DZYRA_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" --no-tests=error

echo "== Python tests"
python -m pytest -q "$@"
