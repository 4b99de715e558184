#!/usr/bin/env bash
# The staff's writes, our engine beside Jackcess on the same work, in one run: a new issue
# database with 100,000 records imported; 1,000 records added one at a time (each its own
# committed change) to an issue in Access's shape (AutoNumber primary key, an index on progad)
# holding 20,000 records; 1,000 of them deleted one at a time. Ours is timed with its syncs and
# with them left out (testsupport::SyncFreeEnv); Jackcess does not sync, so the ratio compares
# it with the second. Each process runs under /usr/bin/time for its peak memory (the JVM's own
# included).
#
# Usage: bench/staff_writes.sh BIN_DIR     (the benchmarks' build folder's bench/)
# Settings: DERGI_BENCH_IMPORT_ROWS (100000), DERGI_BENCH_SHAPE_ROWS (20000),
#           DERGI_BENCH_ONE_AT_A_TIME (1000), DERGI_BENCH_WORK_DIR (the folder the files are made
#           in, the system's temporary folder unless set: an open database of ours keeps its
#           journal there between its changes, so the file system's cost of writing one counts)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bin="$1"
import_rows="${DERGI_BENCH_IMPORT_ROWS:-100000}"
shape_rows="${DERGI_BENCH_SHAPE_ROWS:-20000}"
each="${DERGI_BENCH_ONE_AT_A_TIME:-1000}"
source "$here/bench/jackcess.sh"
if ! jackcess_present; then
  echo "staff_writes.sh: Jackcess or Java is missing (../shared/tools/jackcess; Debian packages" \
    "default-jdk-headless libcommons-lang3-java libcommons-logging-java): left out" >&2
  exit 0
fi
work="$(mktemp -d ${DERGI_BENCH_WORK_DIR:+-p "$DERGI_BENCH_WORK_DIR"})"
trap 'rm -rf "$work"' EXIT

# run NAME COMMAND...: the seconds the command prints and its peak memory in MiB, into NAME.
run() {
  local name="$1"
  shift
  /usr/bin/time -f '%M' -o "$work/$name.rss" "$@" >"$work/$name.out"
  awk -v s="$(awk '{print $3}' "$work/$name.out")" -v kb="$(cat "$work/$name.rss")" \
    'BEGIN { printf "%s %.1f\n", s, kb / 1024 }' >"$work/$name"
}

java -cp "$jack_cp" "$here/bench/JackWrites.java" shape "$work/shape.mdb" "$shape_rows" >/dev/null
for side in sync nosync jack; do cp "$work/shape.mdb" "$work/$side.mdb"; done

run import-sync "$bin/staff_writes" import "$work/import-sync.mdb" "$import_rows"
run import-nosync "$bin/staff_writes" import "$work/import-nosync.mdb" "$import_rows" --no-sync
run import-jack java -cp "$jack_cp" "$here/bench/JackWrites.java" import "$work/import-jack.mdb" "$import_rows"
for w in add delete; do
  run "$w-sync" "$bin/staff_writes" "$w" "$work/sync.mdb" "$each"
  run "$w-nosync" "$bin/staff_writes" "$w" "$work/nosync.mdb" "$each" --no-sync
  run "$w-jack" java -cp "$jack_cp" "$here/bench/JackWrites.java" "$w" "$work/jack.mdb" "$each"
done

# Every index of the file our engine changed, walked by Jackcess.
java -cp "$jack_cp" "$jack/JackIndex.java" "$work/nosync.mdb" tbldata >"$work/index.txt" ||
  { echo "staff_writes.sh: Jackcess finds the indexes of our changed file faulty:" >&2; cat "$work/index.txt" >&2; }

printf '%-34s %12s %12s %12s %10s %8s  %s\n' work "ours s" "no-sync s" "Jackcess s" ratio goal "peak MiB (ours, no-sync, Jackcess)"
for w in import add delete; do
  read -r s1 m1 <"$work/$w-sync"
  read -r s2 m2 <"$work/$w-nosync"
  read -r s3 m3 <"$work/$w-jack"
  case "$w" in
    import) label="create + import $import_rows records" ;;
    add) label="add $each one at a time ($shape_rows)" ;;
    delete) label="delete $each one at a time" ;;
  esac
  awk -v l="$label" -v s1="$s1" -v s2="$s2" -v s3="$s3" -v m1="$m1" -v m2="$m2" -v m3="$m3" 'BEGIN {
    r = s2 > 0 ? s3 / s2 : 0
    printf "%-34s %12.3f %12.3f %12.3f %9.2fx %8s  %s, %s, %s\n", l, s1, s2, s3, r, (r >= 3 ? "met" : "missed"), m1, m2, m3 }'
done
echo "(ratio: Jackcess's time over ours without syncs; goal at least 3x)"
