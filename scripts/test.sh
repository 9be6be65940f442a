#!/usr/bin/env bash
# Sets everything up, then builds and runs every test: the C++ suites
# (GoogleTest through CTest), the same suites built with AddressSanitizer and
# UndefinedBehaviorSanitizer, the multi-threaded client suite with
# ThreadSanitizer, short libFuzzer runs of every decoder of
# outside bytes (tools/fuzz.sh), and the Python suite (pytest) against the
# installed package, after its type stubs are checked against the module
# (mypy.stubtest) and a typed program against the stubs (mypy --strict).
# Every build uses the tools pinned in .venv.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
. scripts/tools.sh
zyra_tools

# The installed package was built with the pinned SWIG and CMake.
zyra_check_cache build/python swig

jobs=$(nproc 2>/dev/null || echo 2)

build_cpp() {  # build folder, extra cmake arguments...
  local dir=$1
  shift
  "$ZYRA_CMAKE" -S . -B "$dir" -G Ninja -DCMAKE_MAKE_PROGRAM="$ZYRA_NINJA" \
    -DPython3_EXECUTABLE="$ZYRA_PY" -DZYRA_BUILD_PYTHON=OFF -DZYRA_BUILD_TESTS=ON "$@" >/dev/null
  "$ZYRA_CMAKE" --build "$dir" -j "$jobs"
  zyra_check_cache "$dir"
}

echo "== C++ tests"
build_cpp build/cpp -DCMAKE_BUILD_TYPE=Release
"$ZYRA_CTEST" --test-dir build/cpp --output-on-failure -j "$jobs" --no-tests=error

echo "== C++ tests with AddressSanitizer and UndefinedBehaviorSanitizer"
build_cpp build/asan -DCMAKE_BUILD_TYPE=Debug -DZYRA_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "$ZYRA_CTEST" --test-dir build/asan --output-on-failure -j "$jobs" --no-tests=error

echo "== The client from several threads, with ThreadSanitizer"
"$ZYRA_CMAKE" -S . -B build/tsan -G Ninja -DCMAKE_MAKE_PROGRAM="$ZYRA_NINJA" \
  -DPython3_EXECUTABLE="$ZYRA_PY" -DZYRA_BUILD_PYTHON=OFF -DZYRA_BUILD_TESTS=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZYRA_TSAN=ON >/dev/null
"$ZYRA_CMAKE" --build build/tsan -j "$jobs" --target platform_threads_tests
zyra_check_cache build/tsan
TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/platform/threads/platform_threads_tests

echo "== Fuzzing every decoder of outside bytes (a minute in all)"
bash tools/fuzz.sh --seconds 60

echo "== Python tests"
export PATH="$PWD/.venv/bin:$PATH"
# The generated stubs against the installed module, and a program typed
# against them; an allowlisted name is one that cannot be typed (see there).
export MYPY_CACHE_DIR="$PWD/build/mypy"
(cd tests/python/typing &&
  "$ZYRA_PY" -m mypy.stubtest ZYRAApiPython --allowlist stubtest-allowlist.txt &&
  "$ZYRA_PY" -m mypy --strict typed_program.py)
"$ZYRA_PY" -m pytest -q "$@"
