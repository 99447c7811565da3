#!/usr/bin/env bash
# Installs what building and testing need when it is missing (Debian): compilers, CMake,
# GoogleTest, Google Benchmark, pkg-config, and FLINT (the tests' oracle). Sourced by the
# other scripts; does nothing when everything is already there.
need=()
for pkg in g++ cmake make pkg-config libgtest-dev libbenchmark-dev libflint-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi
