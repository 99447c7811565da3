#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang, the address and undefined-behaviour
# sanitizers and assertions, and runs each for a bounded time from its committed seed corpus
# (tests/fuzz/corpus/<target>); fails when a target finds a fault. Skipped, with a message,
# when clang is not installed.
# FUZZ_TIME: seconds per target (default 60); FUZZ_SEED: libFuzzer's -seed (default 1);
# BUILD_DIR (default build-fuzz); JOBS (default: all cores) limits the build.
# Extra arguments go to every target (e.g. -runs=1000).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang >/dev/null || ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang not found: fuzz targets skipped"
  exit 0
fi
build=${BUILD_DIR:-build-fuzz}
jobs=${JOBS:-$(nproc)}
time=${FUZZ_TIME:-60}
seed=${FUZZ_SEED:-1}
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" \
  -DDZ_SANITIZE=ON -DDZ_FUZZ=ON -DDZ_TOOLS=ON -DDZ_TESTS=OFF >/dev/null
targets=()
for src in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for t in "${targets[@]}"; do
  # New inputs go to a scratch directory; the committed corpus is only read.
  mkdir -p "$work/$t"
  echo "fuzz.sh: $t for ${time}s (seed $seed)"
  if ! "$build/tests/fuzz/$t" -seed="$seed" -max_total_time="$time" -timeout=20 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$build/$t-" "$@" "$work/$t" "tests/fuzz/corpus/$t" \
       >"$work/$t.log" 2>&1; then
    tail -n 60 "$work/$t.log"
    echo "fuzz.sh: $t found a fault; the input is in $build/$t-*"
    exit 1
  fi
  grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units)' "$work/$t.log" || true
done
echo "fuzz.sh: no fault found"
