#!/usr/bin/env bash
# Builds everything and runs every test: the engine and tool under AddressSanitizer and
# UndefinedBehaviorSanitizer, a bounded fuzzing run, then the whole suite (CTest's summary
# is the last thing printed).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
jobs="$(nproc)"
export NODE_PATH="$here/build/node/node_modules"
export QT_QPA_PLATFORM=offscreen

echo "== formatting (every C++ file as .clang-format says)"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

echo "== engine and tool under ASan/UBSan"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DDERGI_SANITIZE=ON -DDERGI_GUI=OFF -DDERGI_WERROR=ON -DDERGI_TESTS=ON >/dev/null
ninja -C build/sanitize
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize -j "$jobs" --output-on-failure

if [ -f fuzz/run.sh ]; then
  echo "== fuzzing (bounded)"
  DERGI_FUZZ_BUILD="$here/build/fuzz" bash fuzz/run.sh "${DERGI_FUZZ_SECONDS:-60}"
fi

echo "== engine, record model and tool cross-built for Windows, tests under Wine"
bash scripts/wine-tests.sh

echo "== full build and tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDERGI_WERROR=ON -DDERGI_TESTS=ON >/dev/null
ninja -C build/release
ctest --test-dir build/release -j "$jobs" --output-on-failure
