#!/usr/bin/env bash
# Runs a Windows program under Wine, in the project's own Wine prefix (build/windows/wine,
# made on first use; WINEPREFIX overrides it), without Wine's debug chatter. CMake uses it
# to run cross-built test programs (the toolchain's emulator); tests run through it too.
here="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/build/windows/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"  # no Mono or Gecko installer prompts
# The MinGW runtime DLLs and the cross-built Qt's, found where they lie (dist/ carries copies).
gcc_dir="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
winpath="Z:${gcc_dir//\//\\};Z:\\usr\\x86_64-w64-mingw32\\lib;Z:${here//\//\\}\\build\\windows\\qt\\bin"
export WINEPATH="${WINEPATH:+$WINEPATH;}$winpath"
if [ ! -d "$WINEPREFIX" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || true
fi
exec wine "$@"
