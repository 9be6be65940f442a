#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each: first every input in tests/fuzz/regressions/<name>/ once, then
# fuzzing from tests/fuzz/corpus/<name>/ for its share of the time.
#
#   tools/fuzz.sh [--seconds N] [--keep]
#
# --seconds N  time for all targets together (default 60), split evenly
# --keep       merge what the run found into tests/fuzz/corpus/ (by hand, for
#              longer runs; the test command never writes into the tree)
# A crash stops the script with the failing input under build/fuzz/artifacts/:
# copy it into tests/fuzz/regressions/<name>/ once it is mended.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/tools.sh
zyra_tools

seconds=60
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: tools/fuzz.sh [--seconds N] [--keep]" >&2; exit 2 ;;
  esac
done

need=()
command -v clang++-14 >/dev/null 2>&1 || need+=(clang-14)
[ -n "$(ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a 2>/dev/null)" ] ||
  need+=(libclang-rt-14-dev)
zyra_apt_install ${need[@]+"${need[@]}"}

build=build/fuzz
"$ZYRA_CMAKE" -S . -B "$build" -G Ninja -DCMAKE_MAKE_PROGRAM="$ZYRA_NINJA" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DPython3_EXECUTABLE="$ZYRA_PY" -DZYRA_FUZZ=ON -DZYRA_BUILD_PYTHON=OFF >/dev/null
targets=$(zyra_cache_value "$build" ZYRA_FUZZ_TARGETS | tr ';' ' ')
"$ZYRA_CMAKE" --build "$build" -j "$(nproc 2>/dev/null || echo 2)" \
  --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done)
zyra_check_cache "$build"

count=$(echo $targets | wc -w)
share=$(( seconds / count ))
[ "$share" -ge 1 ] || share=1
mkdir -p "$build/artifacts"
for name in $targets; do
  exe="$build/tests/fuzz/fuzz_$name"
  regressions=tests/fuzz/regressions/$name
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    "$exe" -runs=1 "$regressions"/* >/dev/null 2>&1 || {
      echo "fuzz $name: a regression input fails again" >&2
      "$exe" -runs=1 "$regressions"/* 2>&1 | tail -40 >&2
      exit 1
    }
  fi
  work="$build/corpus/$name"
  mkdir -p "$work"
  log="$build/artifacts/$name.log"
  if ! "$exe" -max_total_time="$share" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$build/artifacts/$name-" "$work" "tests/fuzz/corpus/$name" >"$log" 2>&1; then
    echo "fuzz $name: failed; the input is in $build/artifacts/" >&2
    tail -40 "$log" >&2
    exit 1
  fi
  echo "fuzz $name: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -1), nothing found"
  if [ "$keep" -eq 1 ]; then
    "$exe" -merge=1 "tests/fuzz/corpus/$name" "$work" >/dev/null 2>&1
  fi
done
