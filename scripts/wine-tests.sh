#!/usr/bin/env bash
# Cross-builds the engine, the record model and the tool with their tests for Windows
# (MinGW-w64, no Qt) and runs the tests as Windows programs under Wine, from the same test
# sources as on Linux. Where Wine cannot stand in for Windows a test skips and says why.
#   bash scripts/wine-tests.sh [BUILD_DIR] [--gui]
# --gui builds the windows and their Qt Test suites too (needs the Qt that windows.sh builds)
# and runs them on an Xvfb display (DERGI_XVFB_DISPLAY, default: the first free one from :92).
# DERGI_WINDOWS_OUT: the folder of the cross-built libraries and the Wine prefix (default
# build/windows, windows.sh's; scripts/test.sh gives its own, so that both can run at once);
# BUILD_DIR defaults to its engine folder.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
out="${DERGI_WINDOWS_OUT:-$here/build/windows}"
case "$out" in /*) ;; *) out="$here/$out" ;; esac
export DERGI_WINDOWS_OUT="$out"
build="$out/engine"
gui=OFF
for arg in "$@"; do
  case "$arg" in
    --gui) gui=ON ;;
    *) build="$arg" ;;
  esac
done
toolchain="$here/cmake/mingw-w64.cmake"
jobs="${DERGI_JOBS:-$(nproc)}"
export DERGI_WINDOWS_ROOTS="$out/qt;$out/gtest;$out/deps"
# The prefix of this folder, for the test discovery of the build as for the tests.
export WINEPREFIX="${WINEPREFIX:-$out/wine}"
start=$(date +%s)

bash "$here/scripts/windows/deps.sh"

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_PREFIX_PATH="$out/qt;$out/gtest;$out/deps" -DDERGI_GUI="$gui" >/dev/null
nice cmake --build "$build" --parallel "$jobs"
built=$(date +%s)

xvfb_pid=""
if [ "$gui" = ON ]; then
  . "$here/scripts/xvfb-display.sh"
  xvfb_display_pick 92
  display=":$xvfb_display"
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  export DISPLAY="$display"
  sleep 1
fi
# The Wine server and Wine's own system processes are started here, once, with no test's
# output: started by the first test program, the server held that test's output pipe open (ctest
# waited for it until the last test ended), and test programs that started together while Wine
# was booting could hang.
quiet_start() { bash "$here/scripts/wine-run.sh" cmd /c exit </dev/null >/dev/null 2>&1 || true; }
quiet_start                        # makes the prefix if it is not there yet
wineserver -k 2>/dev/null || true  # that call's server, or one an earlier run left
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1  # stays until killed at the end
quiet_start                        # boots Wine's system processes under that server
server_down() { wineserver -k 2>/dev/null || true; }
if [ -n "$xvfb_pid" ]; then
  trap 'server_down; kill "$xvfb_pid" 2>/dev/null || true' EXIT
else
  trap server_down EXIT
fi
status=0
log="$build/Testing/Temporary/LastTest.log"
failed_list="$build/Testing/Temporary/LastTestsFailed.log"
rm -f "$failed_list"  # only this run's failures are run again
ctest --test-dir "$build" -j "$jobs" --timeout 300 --output-on-failure || status=$?
# Wine now and then loses a test program as it starts: the test fails at once having printed
# nothing, not even the test framework's first line (a different test each time, in about one
# whole run of ten at twice as many tests at a time as cores; each passed when run again). A
# test that failed is run once more, alone, and named here; one that fails again fails the
# stage. The same tests run natively in the other stages, where nothing is run twice.
if [ "$status" -ne 0 ] && [ -s "$failed_list" ]; then
  cp "$log" "$log.first"
  echo "run again under Wine, one at a time:"
  sed 's/^[0-9]*:/  /' "$failed_list"
  status=0
  ctest --test-dir "$build" -j 1 --timeout 300 --output-on-failure --rerun-failed || status=$?
  cp "$log.first" "$log"
fi
end=$(date +%s)
# Each Qt Test suite's own summary (ctest shows a suite's output only when it fails).
if [ "$gui" = ON ] && [ -f "$log" ]; then
  echo "Qt Test suites under Wine:"
  awk '/^[0-9]+\/[0-9]+ Testing: /{name=$3} /^Totals: /{printf "  %-28s %s\n", name, $0}' "$log" | sort
fi
echo "wine stage: build $((built - start)) s, tests $((end - built)) s"
exit "$status"
