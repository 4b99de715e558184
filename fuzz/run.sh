#!/usr/bin/env bash
# Builds the fuzzers with clang in a build folder of its own, seeds their corpora with the
# inputs kept in fuzz/inputs/<target> and the small Jet files of the shared corpus, and fuzzes
# each for a bounded time: the read path (open_dump_fuzzer: open, dump, walk row sets), the
# write path (write_fuzzer: check, a script of writes through one open database, check again)
# and the CSV import (import_fuzzer). The time is shared between the targets.
#   fuzz/run.sh [SECONDS]        (default 60; a long campaign: fuzz/run.sh 3600)
# Environment: DERGI_FUZZ_BUILD (build folder, default <project>/build-fuzz),
#              DERGI_FUZZ_JOBS (parallel fuzzing processes per target, default 1),
#              DERGI_FUZZ_TARGETS (default "open_dump_fuzzer write_fuzzer import_fuzzer").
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
targets=(${DERGI_FUZZ_TARGETS:-open_dump_fuzzer write_fuzzer import_fuzzer})
for target in "${targets[@]}"; do
    cmake --build "$build" --target "$target" ${DERGI_JOBS:+--parallel "$DERGI_JOBS"} || exit 2
done
share=$(( seconds / ${#targets[@]} ))
[ "$share" -ge 1 ] || share=1

parallel=()
if [ "$jobs" -gt 1 ]; then parallel=(-fork="$jobs" -ignore_crashes=0); fi
found=0
for target in "${targets[@]}"; do
    corpus="$build/fuzz-corpus/$target"
    artifacts="$build/fuzz-artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    if [ -d "$root/fuzz/inputs/$target" ]; then cp -n "$root/fuzz/inputs/$target"/* "$corpus/"; fi
    if [ "$target" = import_fuzzer ]; then
        echo "$target: seeded $(ls "$corpus" | wc -l) inputs into $corpus"  # CSV text, no Jet file
    elif compgen -G "$shared/corpus/*.mdb" >/dev/null; then
        # Whole files only (the issue shapes among them), and only small ones: each run of the
        # target reads all of its input.
        find "$shared/corpus" -maxdepth 2 -name '*.mdb' -size -400k -exec cp -n {} "$corpus/" \;
        echo "$target: seeded $(ls "$corpus" | wc -l) inputs into $corpus"
    else
        echo "$target: corpus not found at $shared/corpus: fuzzing from an empty corpus"
    fi
    before="$(ls "$artifacts" | wc -l)"
    # The fuzzer's running commentary goes to a log; its last lines are shown.
    log="$build/$target.log"
    "$build/fuzz/$target" -max_total_time="$share" -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=1 "${parallel[@]}" -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1
    status=$?
    echo "== $target"
    tail -n 12 "$log"
    after="$(ls "$artifacts" | wc -l)"
    if [ "$status" -ne 0 ] || [ "$after" -gt "$before" ]; then
        echo "$target found a problem (exit status $status); inputs in $artifacts:" >&2
        ls -l "$artifacts" >&2
        found=1
    fi
done
[ "$found" -eq 0 ] || exit 1
echo "no crash found in $seconds s"
