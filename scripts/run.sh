#!/usr/bin/env bash
# The main job: sets up what is missing, builds the library and its tools, and runs the
# main program. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DDZ_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
exec "$build/tools/dizida-lift" "$@"
