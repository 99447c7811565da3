#!/usr/bin/env bash
# The main job: sets up what is missing, builds the library and its tools, and runs the
# main program. Extra arguments go to the program.
# BUILD_DIR (default build) is the build directory; JOBS (default: all cores) limits the
# build's parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
build=${BUILD_DIR:-build}
jobs=${JOBS:-$(nproc)}
# The tests have their own build directory (scripts/test.sh): none are built here.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DDZ_TOOLS=ON -DDZ_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
exec "$build/tools/dizida-lift" "$@"
