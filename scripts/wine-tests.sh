#!/usr/bin/env bash
# Cross-builds the engine, the record model and the tool with their tests for Windows
# (MinGW-w64, no Qt) and runs the tests as Windows programs under Wine, from the same test
# sources as on Linux. Where Wine cannot stand in for Windows a test skips and says why.
#   bash scripts/wine-tests.sh [BUILD_DIR] [--gui]
# --gui builds the windows and their Qt Test suites too (needs the Qt that windows.sh builds)
# and runs them on an Xvfb display (DERGI_XVFB_DISPLAY, default :92).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
build="$here/build/windows/engine"
gui=OFF
for arg in "$@"; do
  case "$arg" in
    --gui) gui=ON ;;
    *) build="$arg" ;;
  esac
done
out="$here/build/windows"
toolchain="$here/cmake/mingw-w64.cmake"
jobs="${DERGI_JOBS:-$(nproc)}"
export DERGI_WINDOWS_ROOTS="$out/qt;$out/gtest;$out/deps"
start=$(date +%s)

# GoogleTest from Debian's own source package, and the header-only JSON library, for Windows.
if [ ! -f "$out/gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$out/gtest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out/gtest" >/dev/null
  nice cmake --build "$out/gtest-build" --parallel "$jobs" >/dev/null
  cmake --install "$out/gtest-build" >/dev/null
fi
if [ ! -f "$out/deps/share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" ]; then
  mkdir -p "$out/deps/include" "$out/deps/share/cmake"
  cp -r /usr/include/nlohmann "$out/deps/include/"
  cp -r /usr/share/cmake/nlohmann_json "$out/deps/share/cmake/"
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_PREFIX_PATH="$out/qt;$out/gtest;$out/deps" -DDERGI_GUI="$gui" >/dev/null
nice cmake --build "$build" --parallel "$jobs"
built=$(date +%s)

xvfb_pid=""
if [ "$gui" = ON ]; then
  display="${DERGI_XVFB_DISPLAY:-:92}"
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  export DISPLAY="$display"
  sleep 1
fi
# The Qt programs run on Wine's own windows (no offscreen platform in this Qt build).
unset QT_QPA_PLATFORM
status=0
ctest --test-dir "$build" -j "$jobs" --timeout 300 --output-on-failure || status=$?
end=$(date +%s)
echo "wine stage: build $((built - start)) s, tests $((end - built)) s"
exit "$status"
