#!/usr/bin/env bash
# Import and add cost against table size: `dergi import` of 10,000, 100,000 and 300,000 rows
# into a new issue database, then one `dergi add` into each, each timed under /usr/bin/time
# for its wall time and peak memory (maximum resident set). Import should grow linearly with
# the rows; an add should cost about the same whatever the table's size.
#   bash bench/import_add.sh [DERGI]      (DERGI: the tool, default build/release/tools/dergi/dergi)
# Environment: DERGI_BENCH_SIZES (default "10000 100000 300000").
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dergi="${1:-$root/build/release/tools/dergi/dergi}"
[ -x "$dergi" ] || { echo "no dergi tool at $dergi (build the release configuration first)" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf '%-8s %10s %12s %10s %12s\n' rows "import s" "import MB" "add s" "add MB"
for n in ${DERGI_BENCH_SIZES:-10000 100000 300000}; do
    awk -v n="$n" 'BEGIN { print "progad,aciklama"; for (i = 0; i < n; i++) printf "Program %d,Açıklama %d: bir program ve ne yaptığı\n", i, i }' >"$work/$n.csv"
    "$dergi" create "$work/$n.mdb"
    /usr/bin/time -f '%e %M' -o "$work/import.time" "$dergi" import "$work/$n.mdb" "$work/$n.csv" >/dev/null
    /usr/bin/time -f '%e %M' -o "$work/add.time" "$dergi" add "$work/$n.mdb" "Yeni program" "Yeni açıklama" >/dev/null
    read -r it im <"$work/import.time"
    read -r at am <"$work/add.time"
    awk -v n="$n" -v it="$it" -v im="$im" -v at="$at" -v am="$am" \
        'BEGIN { printf "%-8s %10s %12.1f %10s %12.1f\n", n, it, im / 1024, at, am / 1024 }'
done
