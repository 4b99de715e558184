#!/usr/bin/env bash
# Builds the catalogue benchmarks (Release, own build folder), makes a catalogue of issue
# databases in a temporary folder, loads every `progad` of it with our engine, libmdb and
# mdb-reader, and prints the times per catalogue, their ratios and the peak memory of our
# DAO path. A second section measures the browser dergigez on a catalogue of 1,000 issues of
# 150 records: start-up to a filled list, list all and searches, and its peak memory. It
# reports; it does not fail on a missed goal.
#
# Settings (environment):
#   DERGI_BENCH_BUILD   build folder                  (default: <project>/build-bench)
#   DERGI_BENCH_FILES   issue databases to make       (default: 1000)
#   DERGI_BENCH_ROWS    rows per database, about      (default: 30)
#   DERGI_BENCH_REPS    Google Benchmark repetitions  (default: 5; the median is reported)
#   DERGI_BENCH_PASSES  mdb-reader passes             (default: 7; the median is reported)
#   DERGI_BENCH_BROWSER 0 to leave out the browser section (default: 1)
#   DERGI_BENCH_BROWSER_CATALOGUE  where the browser's catalogue is kept between runs, since
#                       making it takes minutes (default: <build>/browser-catalogue)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${DERGI_BENCH_BUILD:-$here/build-bench}"
files="${DERGI_BENCH_FILES:-1000}"
rows="${DERGI_BENCH_ROWS:-30}"
reps="${DERGI_BENCH_REPS:-5}"
passes="${DERGI_BENCH_PASSES:-7}"
with_browser="${DERGI_BENCH_BROWSER:-1}"
browser_catalogue="${DERGI_BENCH_BROWSER_CATALOGUE:-$build/browser-catalogue}"

need() {
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "run.sh: $1 is missing (Debian package: $2)" >&2
    exit 1
  fi
}
need cmake cmake
need ninja ninja-build
need pkg-config pkg-config
need node nodejs
need npm npm
[ -x /usr/bin/time ] || { echo "run.sh: /usr/bin/time is missing (Debian package: time)" >&2; exit 1; }
pkg-config --exists libmdb || { echo "run.sh: libmdb is missing (Debian package: mdbtools-dev)" >&2; exit 1; }

echo "== building the benchmarks in $build (Release)"
if [ "$with_browser" = 1 ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDERGI_BENCH=ON -DDERGI_GUI=ON >/dev/null
  ninja -C "$build" make_catalogue catalogue_load catalogue_bench make_browser_catalogue browser_bench >/dev/null
else
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDERGI_BENCH=ON -DDERGI_GUI=OFF >/dev/null
  ninja -C "$build" make_catalogue catalogue_load catalogue_bench >/dev/null
fi
bin="$build/bench"

node_dir="$build/node"
if [ ! -f "$node_dir/node_modules/mdb-reader/package.json" ]; then
  echo "== installing mdb-reader 3.2.0 into $node_dir"
  mkdir -p "$node_dir"
  npm install --silent --no-audit --no-fund --prefix "$node_dir" mdb-reader@3.2.0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
catalogue="$work/catalogue"
echo "== making $files issue databases"
"$bin/make_catalogue" "$catalogue" "$files" "$rows"

echo "== our engine and libmdb (Google Benchmark, $reps repetitions)"
"$bin/catalogue_bench" --catalogue="$catalogue" --benchmark_repetitions="$reps" \
  --benchmark_report_aggregates_only=true --benchmark_out="$work/bench.json" --benchmark_out_format=json

echo "== mdb-reader on Node ($passes passes)"
NODE_PATH="$node_dir/node_modules" node "$here/bench/mdbreader_bench.cjs" "$catalogue" --passes="$passes" \
  --json="$work/mdbreader.json"

echo "== peak memory of our DAO path alone (/usr/bin/time -v)"
/usr/bin/time -v "$bin/catalogue_load" "$catalogue" --only=dergi --passes=3 2>"$work/time.txt"
rss_kb="$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/time.txt")"

echo
node - "$work/bench.json" "$work/mdbreader.json" "$rss_kb" <<'EOF'
const fs = require("fs");
const [benchFile, readerFile, rssKb] = process.argv.slice(2);
const bench = JSON.parse(fs.readFileSync(benchFile, "utf8"));
const reader = JSON.parse(fs.readFileSync(readerFile, "utf8"));
const median = (name) => {
  const b = bench.benchmarks.find((x) => x.run_name === `${name}/real_time` && x.aggregate_name === "median");
  if (!b) throw new Error(`no median for ${name}`);
  const scale = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[b.time_unit];
  return b.real_time * scale;
};
const dao = median("DergiDao");
const rows = [
  ["our engine, DAO", dao],
  ["our engine, table scan", median("DergiScan")],
  ["page-read baseline", median("PageBaseline")],
  ["libmdb (mdbtools)", median("Libmdb")],
  ["mdb-reader (Node)", reader.median],
];
const files = reader.files;
const daoRows = bench.benchmarks.find((x) => x.run_name === "DergiDao/real_time").rows;
if (daoRows !== reader.rows) console.log(`WARNING: our engine read ${daoRows} rows, mdb-reader ${reader.rows}`);
console.log(`Loading every progad of ${files} issue databases (${reader.rows} rows); median time per catalogue`);
console.log("path                        ms/catalogue   us/file   time / DAO");
for (const [name, ms] of rows)
  console.log(`${name.padEnd(26)}${ms.toFixed(2).padStart(14)}${((ms * 1000) / files).toFixed(1).padStart(10)}${(ms / dao).toFixed(2).padStart(12)}x`);
const rssMiB = Number(rssKb) / 1024;
const goals = [
  ["libmdb time / DAO time", median("Libmdb") / dao, ">= 10", (v) => v >= 10, "x"],
  ["mdb-reader time / DAO time", reader.median / dao, ">= 30", (v) => v >= 30, "x"],
  ["DAO time / baseline time", dao / median("PageBaseline"), "<= 2", (v) => v <= 2, "x"],
  ["peak RSS of the DAO run", rssMiB, "< 32", (v) => v < 32, " MiB"],
];
console.log("\ngoal                           measured     goal      ");
for (const [name, v, goal, ok, unit] of goals)
  console.log(`${name.padEnd(30)}${(v.toFixed(2) + unit).padStart(10)}   ${(goal + unit).padEnd(10)}${ok(v) ? "met" : "MISSED"}`);
EOF

[ "$with_browser" = 1 ] || exit 0

echo
echo "== the browser: 1000 issues of 150 records in $browser_catalogue"
stamp="$browser_catalogue/.made-1000x150"
if [ ! -f "$stamp" ]; then
  rm -rf "$browser_catalogue"
  "$bin/make_browser_catalogue" "$browser_catalogue" 1000 150
  touch "$stamp"
fi

echo "== start-up, list all and search in dergigez's main window (Google Benchmark, offscreen, $reps repetitions)"
QT_QPA_PLATFORM=offscreen "$bin/browser_bench" --catalogue="$browser_catalogue" --benchmark_repetitions="$reps" \
  --benchmark_report_aggregates_only=true --benchmark_out="$work/browser.json" --benchmark_out_format=json \
  2> >(grep -v "This plugin does not support" >&2)

echo "== peak memory of start-up, one list all and one search (/usr/bin/time -v)"
QT_QPA_PLATFORM=offscreen /usr/bin/time -v "$bin/browser_bench" --catalogue="$browser_catalogue" --once=a \
  2>"$work/browser-time.txt"
browser_rss_kb="$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/browser-time.txt")"

echo
node - "$work/browser.json" "$browser_rss_kb" <<'EOF'
const fs = require("fs");
const [benchFile, rssKb] = process.argv.slice(2);
const bench = JSON.parse(fs.readFileSync(benchFile, "utf8"));
const median = (name) => {
  const b = bench.benchmarks.find((x) => x.run_name === name && x.aggregate_name === "median");
  if (!b) throw new Error(`no median for ${name}`);
  const scale = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[b.time_unit];
  return [b.real_time * scale, b.entries];
};
const rows = [
  ["start-up to a filled list", "StartUp/iterations:5/real_time"],
  ["list all (Command4)", "ListAll/real_time"],
  ['search "a"', "Search/many/iterations:20/real_time"],
  ['search "oyun"', "Search/some/iterations:20/real_time"],
  ['search "[1234"', "Search/few/iterations:20/real_time"],
];
console.log("dergigez on 1000 issues, 150000 entries; median time");
console.log("what                             ms     entries after");
const ms = {};
for (const [label, name] of rows) {
  const [t, entries] = median(name);
  ms[name] = t;
  console.log(`${label.padEnd(28)}${t.toFixed(2).padStart(8)}${String(entries).padStart(12)}`);
}
const slowestSearch = Math.max(...rows.filter((r) => r[1].startsWith("Search")).map((r) => ms[r[1]]));
const rssMiB = Number(rssKb) / 1024;
const goals = [
  ["list all", ms["ListAll/real_time"], "< 200", (v) => v < 200, " ms"],
  ["slowest search", slowestSearch, "< 10", (v) => v < 10, " ms"],
  ["peak RSS, start-up + list all + search", rssMiB, "< 100", (v) => v < 100, " MiB"],
];
console.log("\ngoal                                      measured     goal");
for (const [name, v, goal, ok, unit] of goals)
  console.log(`${name.padEnd(40)}${(v.toFixed(2) + unit).padStart(12)}   ${(goal + unit).padEnd(10)}${ok(v) ? "met" : "MISSED"}`);
EOF
