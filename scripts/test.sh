#!/usr/bin/env bash
# Sets up what is missing, builds the library and every test, and runs them; fails when a
# test fails or when no test ran at all.
# SANITIZE=1 builds with the address and undefined-behaviour sanitizers (no recovery) and
# with assertions enabled (no NDEBUG), so that a failed assertion fails its test.
# PORTABLE=1 builds with the vector paths turned off (DZ_PORTABLE_PATHS), so that the
# portable loops are tested on a processor that would otherwise always take the vector ones.
# BUILD_DIR overrides the build directory (default build-tests, build-sanitize or
# build-portable);
# JOBS (default: all cores) limits the parallelism of the build and of the test run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
jobs=${JOBS:-$(nproc)}
if [ "${SANITIZE:-0}" = 1 ]; then
  build=${BUILD_DIR:-build-sanitize}
  # CMake's RelWithDebInfo flags define NDEBUG: replace them by the same without it.
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DDZ_SANITIZE=ON
         "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g")
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
elif [ "${PORTABLE:-0}" = 1 ]; then
  build=${BUILD_DIR:-build-portable}
  flags=(-DCMAKE_BUILD_TYPE=Release -DDZ_PORTABLE_PATHS=ON)
else
  build=${BUILD_DIR:-build-tests}
  flags=(-DCMAKE_BUILD_TYPE=Release)
fi
# The tests are configured on explicitly, whatever an earlier configuration cached.
cmake -S . -B "$build" "${flags[@]}" -DDZ_TESTS=ON -DDZ_TOOLS=ON >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs"
