#!/usr/bin/env bash
# Builds everything and runs every test: every suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the catalogue's reader threads under ThreadSanitizer, a bounded
# fuzzing run, the Wine stage, then the whole suite (CTest's summary is the last thing printed).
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

echo "== every suite under ASan/UBSan (the engine, the record model, the tool, the toolkit, the windows)"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DDERGI_SANITIZE=ON -DDERGI_GUI=ON -DDERGI_WERROR=ON -DDERGI_TESTS=ON >/dev/null
ninja -C build/sanitize -j "$jobs"
# The package's tests check a release build's hardening and belong to the full build below.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$here/scripts/lsan-suppressions.txt:print_suppressions=0" \
  ctest --test-dir build/sanitize -j "$jobs" --output-on-failure -E '^packaging\.'


echo "== the catalogue's reader threads under ThreadSanitizer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DDERGI_SANITIZE_THREAD=ON -DDERGI_GUI=OFF -DDERGI_TESTS=ON >/dev/null
ninja -C build/tsan -j "$jobs" dergi_catalogue_browse_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/tsan/shared/catalogue/dergi_catalogue_browse_tests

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
