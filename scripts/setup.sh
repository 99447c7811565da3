#!/usr/bin/env bash
# Installs what building and testing need when it is missing (Debian): compilers, CMake,
# GoogleTest, Google Benchmark, pkg-config, FLINT (the tests' oracle), and Debian's Python 3
# with numpy, pytest, SymPy and Dask distributed (the Python package's tests). Sourced by the
# other scripts; does nothing when everything is already there.
need=()
for pkg in g++ cmake make pkg-config libgtest-dev libbenchmark-dev libflint-dev \
           python3 python3-dev python3-numpy python3-pytest python3-sympy python3-distributed; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi
