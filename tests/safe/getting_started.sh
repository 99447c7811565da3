#!/usr/bin/env bash
# Builds the getting-started program of docs/ against an installation of this build tree in
# a scratch prefix, four ways: pkg-config and CMake, each with the shared and the static
# library, and checks what each prints. Arguments: the build directory, the examples folder.
set -euo pipefail
build=$1
examples=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/scratch_install.sh"
scratch_install "$build"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
check() { # name, program
  if ! diff -u "$examples/getting_started.out" <("$2"); then
    echo "getting started ($1): unexpected output" >&2
    exit 1
  fi
}
src="$examples/getting_started.c"
# pkg-config, shared: the run-time path recorded in the program (or LD_LIBRARY_PATH).
"$cc" -std=c11 -Wall -Wextra -Werror "${extra[@]}" "$src" -o "$work/shared" \
  $(pkg-config --cflags --libs dizida2) -Wl,-rpath,"$libdir"
check "pkg-config, shared" "$work/shared"
# pkg-config, static: the archive named (the linker would take the shared library from
# -ldizida2), the C++ run-time from Libs.private.
"$cc" -std=c11 -Wall -Wextra -Werror "${extra[@]}" "$src" -o "$work/static" \
  $(pkg-config --cflags dizida2) "$libdir/libdizida2.a" $(pkg-config --static --libs-only-l dizida2 | sed 's/-ldizida2//')
check "pkg-config, static" "$work/static"
env -u LD_LIBRARY_PATH "$work/static" >/dev/null
for kind in OFF ON; do
  cmake -S "$examples" -B "$work/cm-$kind" -DCMAKE_PREFIX_PATH="$work/prefix" -DUSE_STATIC=$kind \
    -DCMAKE_C_FLAGS="${extra[*]}" >/dev/null
  cmake --build "$work/cm-$kind" >/dev/null
  check "CMake, static=$kind" "$work/cm-$kind/getting_started"
done
# The installed Python package finds the installed library by itself.
if [ -x /usr/bin/python3 ] && [ ${#extra[@]} -eq 0 ] && /usr/bin/python3 -c 'import numpy' 2>/dev/null; then
  pkg=$(dirname "$(find "$work/prefix" -path '*dizida2/__init__.py' | head -n 1)")
  fast=0
  if ls "$pkg"/_speedups*.so >/dev/null 2>&1; then fast=1; fi
  env -u LD_LIBRARY_PATH PYTHONPATH="$(dirname "$pkg")" /usr/bin/python3 -c "
import dizida2, dizida2.poly
assert list(dizida2.mul([1, 1], [1, 1], 7)) == [1, 2, 1]
assert (dizida2.poly._fast is not None) == bool($fast), 'the installed fast path does not load'
print(dizida2.__file__)" | grep -q "^$work/prefix"
fi
echo "getting-started program built and run four ways; installed Python package usable"
