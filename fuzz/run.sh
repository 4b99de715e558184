#!/usr/bin/env bash
# Builds the open-and-dump fuzzer with clang in a build folder of its own, seeds its corpus
# with the small Jet files of the shared corpus and fuzzes for a bounded time.
#   fuzz/run.sh [SECONDS]        (default 60)
# Environment: DERGI_FUZZ_BUILD (build folder, default <project>/build-fuzz),
#              DERGI_FUZZ_JOBS (parallel fuzzing processes, default 1).
# Exits non-zero when the build fails or the fuzzer found a crash, a leak, a hang or an
# input that ran out of memory; the inputs are left in <build>/fuzz-artifacts.
set -uo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${DERGI_FUZZ_BUILD:-$root/build-fuzz}"
jobs="${DERGI_FUZZ_JOBS:-1}"
shared="$(cd "$root/.." && pwd)/shared"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DDERGI_FUZZ=ON -DDERGI_GUI=OFF -DDERGI_SANITIZE=OFF >/dev/null || exit 2
cmake --build "$build" --target open_dump_fuzzer || exit 2

corpus="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts"
mkdir -p "$corpus" "$artifacts"
if compgen -G "$shared/corpus/*.mdb" >/dev/null; then
    # Whole files only, and only small ones: each run of the target reads all of its input.
    find "$shared/corpus" -maxdepth 1 -name '*.mdb' -size -400k -exec cp -n {} "$corpus/" \;
    echo "seeded $(ls "$corpus" | wc -l) inputs into $corpus"
else
    echo "corpus not found at $shared/corpus: fuzzing from an empty corpus"
fi

parallel=()
if [ "$jobs" -gt 1 ]; then parallel=(-fork="$jobs" -ignore_crashes=0); fi
before="$(ls "$artifacts" | wc -l)"
# The fuzzer's running commentary goes to a log; its last lines are shown.
log="$build/fuzz.log"
"$build/fuzz/open_dump_fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 "${parallel[@]}" -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1
status=$?
tail -n 12 "$log"
after="$(ls "$artifacts" | wc -l)"
if [ "$status" -ne 0 ] || [ "$after" -gt "$before" ]; then
    echo "the fuzzer found a problem (exit status $status); inputs in $artifacts:" >&2
    ls -l "$artifacts" >&2
    exit 1
fi
echo "no crash found in $seconds s"
