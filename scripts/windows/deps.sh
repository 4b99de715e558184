#!/usr/bin/env bash
# The test libraries for the Windows build, under DERGI_WINDOWS_OUT (default build/windows;
# kept and reused): GoogleTest cross-built from Debian's own source (/usr/src/googletest), and
# the header-only JSON library with its CMake package. Used by windows.sh and wine-tests.sh.
#   bash scripts/windows/deps.sh
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
out="${DERGI_WINDOWS_OUT:-$here/build/windows}"
toolchain="$here/cmake/mingw-w64.cmake"
jobs="${DERGI_JOBS:-$(nproc)}"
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
