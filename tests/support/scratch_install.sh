# scratch_install.sh: sourced by the tests that build programs against an installation of the
# build tree. scratch_install BUILD installs BUILD into $work/prefix, $work being a scratch
# folder removed when the shell exits, and sets libdir (the installed library's folder), cc
# (the C compiler: $CC, else cc) and extra (the flags a program built against the library
# needs: the sanitizers, when the library was built with them, since their runtime must then
# be loaded first).
scratch_install() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cmake --install "$1" --prefix "$work/prefix" >/dev/null
  libdir=$(dirname "$(find "$work/prefix" -name 'libdizida2.so' | head -n 1)")
  cc=${CC:-cc}
  extra=()
  # (nm's output is read in full first: grep -q closing the pipe early would fail the pipeline.)
  local symbols
  symbols=$(nm -D "$libdir/libdizida2.so")
  if grep -q __asan_init <<<"$symbols"; then
    extra=(-fsanitize=address,undefined)
  fi
}
