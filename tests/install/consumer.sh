#!/usr/bin/env bash
# Installs the build tree into a scratch prefix, then builds and runs a C program against it:
# the shared library through pkg-config and through find_package, and the static library
# (linked by the C compiler, so its C++ run-time dependencies must come with it) through
# pkg-config --static and through find_package's dizida2::dizida2_static.
# Arguments: the build directory, this directory.
set -euo pipefail
build=$1
here=$2
# A library built with the sanitizers needs their runtime loaded first, so the consumer
# is then built with them too (extra).
source "$(dirname "${BASH_SOURCE[0]}")/../support/scratch_install.sh"
scratch_install "$build"
reldir=${libdir#"$work/prefix/"}
# The program prints 3*x^2+1 and exits 0 when its two products agree.
check() {
  local out
  out=$("$@") || { echo "$*: failed: $out"; return 1; }
  grep -q '^3\*x^2+1;$' <<<"$out" || { echo "$*: unexpected output: $out"; return 1; }
}
# Whether the program needs the shared library at run time.
needs_shared() { local d; d=$(readelf -d "$1"); grep -q 'NEEDED.*libdizida2\.so' <<<"$d"; }

# Shared library, pkg-config; found at run time through LD_LIBRARY_PATH.
"$cc" -std=c11 -Wall -Wextra -Werror "${extra[@]}" "$here/consumer.c" -o "$work/app" \
  $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs dizida2)
LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" check "$work/app"
# Shared library, find_package.
cmake -S "$here" -B "$work/cm" -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_C_FLAGS="${extra[*]}" >/dev/null
cmake --build "$work/cm" >/dev/null
LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" check "$work/cm/consumer"

# Static library: a copy of the prefix without the shared one, so that -ldizida2 can only
# mean the archive; the programs must run without any library path.
cp -a "$work/prefix" "$work/static"
rm -f "$work/static/$reldir"/libdizida2.so*
"$cc" -std=c11 -Wall -Wextra -Werror "${extra[@]}" "$here/consumer.c" -o "$work/app-static" \
  $(PKG_CONFIG_PATH="$work/static/$reldir/pkgconfig" pkg-config --static --cflags --libs dizida2)
if needs_shared "$work/app-static"; then echo "app-static needs the shared library"; exit 1; fi
env -u LD_LIBRARY_PATH bash -c "$(declare -f check); check '$work/app-static'"
# Static library, find_package (from the full prefix: the target names the archive).
cmake -S "$here" -B "$work/cm-static" -DCMAKE_PREFIX_PATH="$work/prefix" -DDZ_TARGET=dizida2_static \
  -DCMAKE_C_FLAGS="${extra[*]}" >/dev/null
cmake --build "$work/cm-static" >/dev/null
if needs_shared "$work/cm-static/consumer"; then echo "cm-static/consumer needs the shared library"; exit 1; fi
env -u LD_LIBRARY_PATH bash -c "$(declare -f check); check '$work/cm-static/consumer'"

# The installed tools find the installed library by themselves (their rpath).
if [ -x "$work/prefix/bin/dizida-example" ]; then
  env -u LD_LIBRARY_PATH "$work/prefix/bin/dizida-example" >/dev/null
fi
echo "installed tree usable through pkg-config and find_package, shared and static, from C"
