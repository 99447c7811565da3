#!/usr/bin/env bash
# Builds the library and the threaded cubic-lifting tests with ThreadSanitizer in a build
# directory of their own, and runs those tests (teams of 1, 2, 3 and 8 threads, also on a
# machine with fewer cores), the per-factor Diophantine solve and the batched checks on
# their teams. JOBS sets the build jobs (default 4); BUILD_DIR the directory.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-tsan}
jobs=${JOBS:-4}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_C_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
  -DDZ_TOOLS=OFF -DDZ_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target cubic_test_threads cubic_test_dioph cubic_test_checks
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
"$build"/tests/cubic_test_threads --gtest_brief=1
"$build"/tests/cubic_test_dioph --gtest_brief=1
"$build"/tests/cubic_test_checks --gtest_brief=1
