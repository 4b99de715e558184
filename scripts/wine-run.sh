#!/usr/bin/env bash
# Runs a Windows program under Wine, in the Wine prefix of the Windows build folder
# (DERGI_WINDOWS_OUT, default build/windows: its wine folder, made on first use; WINEPREFIX
# overrides it), without Wine's debug chatter. CMake uses it to run cross-built test programs
# (the toolchain's emulator); tests run through it too.
here="$(cd "$(dirname "$0")/.." && pwd)"
out="${DERGI_WINDOWS_OUT:-$here/build/windows}"
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
export WINEPREFIX="${WINEPREFIX:-$out/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"  # no Mono or Gecko installer prompts
# The MinGW runtime DLLs and the cross-built Qt's, found where they lie (dist/ carries copies).
gcc_dir="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
winpath="Z:${gcc_dir//\//\\};Z:\\usr\\x86_64-w64-mingw32\\lib;Z:${out//\//\\}\\qt\\bin"
export WINEPATH="${WINEPATH:+$WINEPATH;}$winpath"
# Wine hands a program the variables that start with QT_ only under a WINE prefix
# (WINEQT_X becomes QT_X). Qt Test writes its log to the debugger, not to standard output,
# when the program has no console window, as under Wine: QT_FORCE_STDERR_LOGGING keeps it on
# standard output. QT_QPA_PLATFORM stays behind: the windows run on the windows platform plugin
# that goes onto the CD (on the X display), not on the Linux tests' offscreen one.
export QT_FORCE_STDERR_LOGGING="${QT_FORCE_STDERR_LOGGING:-1}"
for var in $(compgen -e); do
  case "$var" in
    QT_QPA_PLATFORM) ;;
    QT_*) export "WINE$var=${!var}" ;;
  esac
done
# The prefix is made once, by whichever caller comes first, while the others wait: test
# programs start many at a time, and a program started while the prefix is still being made can
# hang. A prefix is whole once wineboot has written system.reg and its server has ended.
mkdir -p "$(dirname "$WINEPREFIX")"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      mkdir -p "$WINEPREFIX"
      wineboot --init >/dev/null 2>&1 || true
      wineserver -w || true
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"
