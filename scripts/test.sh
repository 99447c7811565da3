#!/usr/bin/env bash
# Sets up what is missing, builds the library and every test, and runs them.
# SANITIZE=1 builds with the address and undefined-behaviour sanitizers (no recovery).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
if [ "${SANITIZE:-0}" = 1 ]; then
  build=${BUILD_DIR:-build-sanitize}
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DDZ_SANITIZE=ON)
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
else
  build=${BUILD_DIR:-build}
  flags=(-DCMAKE_BUILD_TYPE=Release)
fi
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
