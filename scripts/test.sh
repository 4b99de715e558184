#!/usr/bin/env bash
# Builds everything and runs every test: the engine and tool under AddressSanitizer and
# UndefinedBehaviorSanitizer, a bounded fuzzing run, then the whole suite (CTest's summary
# is the last thing printed).
# Environment: DERGI_JOBS (parallel jobs of the builds and the tests, default: all cores),
# DERGI_FUZZ_SECONDS (default 60), DERGI_XVFB_DISPLAY (the X tests' Xvfb display, default: a
# free one). The Wine stage has its own folder and Wine prefix, build/test-windows, so that
# scripts/windows.sh (build/windows) can run at the same time in the same clone.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
jobs="${DERGI_JOBS:-$(nproc)}"
case "$jobs" in
  '' | *[!0-9]* | 0) echo "test.sh: DERGI_JOBS is '$jobs', not a number of jobs" >&2; exit 2 ;;
esac
export DERGI_JOBS="$jobs"
export NODE_PATH="$here/build/node/node_modules"
export QT_QPA_PLATFORM=offscreen

echo "== formatting (every C++ file as .clang-format says)"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

echo "== engine and tool under ASan/UBSan"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DDERGI_SANITIZE=ON -DDERGI_GUI=OFF -DDERGI_WERROR=ON -DDERGI_TESTS=ON >/dev/null
ninja -C build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize -j "$jobs" --output-on-failure

if [ -f fuzz/run.sh ]; then
  echo "== fuzzing (bounded)"
  DERGI_FUZZ_BUILD="$here/build/fuzz" bash fuzz/run.sh "${DERGI_FUZZ_SECONDS:-60}"
fi

echo "== engine, record model and tool cross-built for Windows, tests under Wine"
DERGI_WINDOWS_OUT="$here/build/test-windows" bash scripts/wine-tests.sh

echo "== full build and tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDERGI_WERROR=ON -DDERGI_TESTS=ON >/dev/null
ninja -C build/release -j "$jobs"
ctest --test-dir build/release -j "$jobs" --output-on-failure
