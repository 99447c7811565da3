#!/usr/bin/env bash
# Installs the build tree into a scratch prefix, then builds and runs a C program against it
# with pkg-config and with find_package. Arguments: the build directory, this directory.
set -euo pipefail
build=$1
here=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
libdir=$(dirname "$(find "$work/prefix" -name 'libdizida2.so' | head -n 1)")
export PKG_CONFIG_PATH="$libdir/pkgconfig"
export LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
cc=${CC:-cc}
# A library built with the sanitizers needs their runtime loaded first, so the consumer
# is then built with them too.
extra=()
# (nm's output is read in full first: grep -q closing the pipe early would fail the pipeline.)
symbols=$(nm -D "$libdir/libdizida2.so")
if grep -q __asan_init <<<"$symbols"; then
  extra=(-fsanitize=address,undefined)
fi
"$cc" -std=c11 -Wall -Wextra -Werror "${extra[@]}" "$here/consumer.c" -o "$work/app" \
  $(pkg-config --cflags --libs dizida2)
"$work/app" | grep -q '^3\*x^2+1;$'
cmake -S "$here" -B "$work/cm" -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_C_FLAGS="${extra[*]}" >/dev/null
cmake --build "$work/cm" >/dev/null
"$work/cm/consumer" >/dev/null
# The installed tools find the installed library by themselves.
if [ -x "$work/prefix/bin/dizida-example" ]; then
  env -u LD_LIBRARY_PATH "$work/prefix/bin/dizida-example" >/dev/null
fi
echo "installed tree usable through pkg-config and find_package"
