#!/usr/bin/env bash
# Builds the catalogue benchmarks (Release, own build folder), makes a catalogue of issue
# databases in a temporary folder, loads every `progad` of it with our engine, libmdb and
# mdb-reader, and prints the times per catalogue, their ratios and the peak memory of our
# DAO path. Further sections measure the browser dergigez on 1,000 issues of 150 records
# (start-up to a filled list, list all, searches, peak memory), the editor's record window on
# issues of 1,000 and 10,000 records (fill, a search keystroke, one record added), and how the
# load and the browser grow from 100 to 10,000 issues, with a table and a plot. It reports;
# it does not fail on a missed goal.
#
# Settings (environment):
#   DERGI_BENCH_BUILD   build folder                  (default: <project>/build-bench)
#   DERGI_BENCH_FILES   issue databases to make       (default: 1000)
#   DERGI_BENCH_ROWS    rows per database, about      (default: 150)
#   DERGI_BENCH_REPS    Google Benchmark repetitions  (default: 5; the median is reported)
#   DERGI_BENCH_PASSES  mdb-reader passes             (default: 7; the median is reported)
#   DERGI_BENCH_BROWSER 0 to leave out the browser, editor and growth sections (default: 1)
#   DERGI_BENCH_BROWSER_CATALOGUE  where the browser's catalogue is kept between runs
#                       (default: <build>/browser-catalogue)
#   DERGI_BENCH_GROWTH  0 to leave out the growth section (default: 1)
#   DERGI_BENCH_GROWTH_SIZES  catalogue sizes of the growth section (default: "100 1000 10000")
#   DERGI_BENCH_GROWTH_DIR    where its catalogues are kept between runs (default: <build>/growth;
#                       10,000 issues take 1.2 GB and half a minute to make)
#   DERGI_BENCH_CD      0 to leave out the modelled cover-CD start-up (default: 1)
#   DERGI_BENCH_CD_DIST the Windows CD folder whose program files it counts
#                       (default: <project>/build/windows/dist, made by scripts/windows.sh)
#   DERGI_CD_SEEK_MS, DERGI_CD_READ_AHEAD_KIB, DERGI_CD_RATE_MBPS  the modelled drive
#                       (default: 90 ms, 256 KiB, 7.2 MB/s)
#   DERGI_BENCH_WRITES  0 to leave out the staff's writes beside Jackcess (default: 1)
#   DERGI_BENCH_HTML    0 to leave out the web site of `dergi html` in headless Chromium (default: 1)
#   DERGI_BENCH_PLOT    the plot it writes, its data (.tsv) beside it (default:
#                       <build>/growth.svg)
#   DERGI_BENCH_COPY_PLOT  1 to copy the plot and its data into bench/ as well, where the
#                       README shows them (default: 0, the tracked files stay as they are)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${DERGI_BENCH_BUILD:-$here/build-bench}"
files="${DERGI_BENCH_FILES:-1000}"
rows="${DERGI_BENCH_ROWS:-150}"
reps="${DERGI_BENCH_REPS:-5}"
passes="${DERGI_BENCH_PASSES:-7}"
with_browser="${DERGI_BENCH_BROWSER:-1}"
browser_catalogue="${DERGI_BENCH_BROWSER_CATALOGUE:-$build/browser-catalogue}"
with_growth="${DERGI_BENCH_GROWTH:-1}"
growth_sizes="${DERGI_BENCH_GROWTH_SIZES:-100 1000 10000}"
growth_dir="${DERGI_BENCH_GROWTH_DIR:-$build/growth}"
plot="${DERGI_BENCH_PLOT:-$build/growth.svg}"
copy_plot="${DERGI_BENCH_COPY_PLOT:-0}"
with_cd="${DERGI_BENCH_CD:-1}"
with_writes="${DERGI_BENCH_WRITES:-1}"
with_html="${DERGI_BENCH_HTML:-1}"
cd_dist="${DERGI_BENCH_CD_DIST:-$here/build/windows/dist}"
[ "$with_browser" = 1 ] || with_growth=0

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
# The plot of the growth section is gnuplot's; it is installed here, since only this script uses it.
if [ "$with_growth" = 1 ] && ! command -v gnuplot >/dev/null 2>&1; then
  echo "== installing gnuplot (Debian package gnuplot-nox)"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends gnuplot-nox >/dev/null ||
    { $SUDO apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends gnuplot-nox >/dev/null; }
fi

echo "== building the benchmarks in $build (Release)"
# Warnings are not errors here: GCC 12 at -O3 reports false overflows inside the standard
# library's string and memcmp code (-Wrestrict, -Wstringop-overread) that the test builds at
# -O2, which keep -Werror, do not; a benchmark run should not stop at them.
if [ "$with_browser" = 1 ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDERGI_BENCH=ON -DDERGI_GUI=ON \
    -DDERGI_WERROR=OFF >/dev/null
  ninja -C "$build" make_catalogue catalogue_load catalogue_bench make_browser_catalogue browser_bench editor_bench \
    cd_startup staff_writes dergi >/dev/null
else
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDERGI_BENCH=ON -DDERGI_GUI=OFF \
    -DDERGI_WERROR=OFF >/dev/null
  ninja -C "$build" make_catalogue catalogue_load catalogue_bench make_browser_catalogue cd_startup staff_writes \
    dergi >/dev/null
fi
bin="$build/bench"

node_dir="$build/node"
if [ ! -f "$node_dir/node_modules/mdb-reader/package.json" ]; then
  echo "== installing mdb-reader 3.2.0 into $node_dir"
  mkdir -p "$node_dir"
  npm install --silent --no-audit --no-fund --prefix "$node_dir" mdb-reader@3.2.0
fi

# Makes DIR/1.mdb ... DIR/N.mdb of ROWS records once; a stamp marks a finished catalogue.
# The files just written go to the disk before anything is timed: the first path measured would
# otherwise share the disk and the processor with writing them back, and the paths after it not.
settle() {
  sync -f "$1" 2>/dev/null || sync
}

make_once() {
  local dir="$1" count="$2" records="$3"
  local stamp="$dir/.made-${count}x${records}"
  if [ ! -f "$stamp" ]; then
    rm -rf "$dir"
    "$bin/make_browser_catalogue" "$dir" "$count" "$records"
    touch "$stamp"
    settle "$dir"
  fi
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
catalogue="$work/catalogue"
echo "== making $files issue databases"
"$bin/make_catalogue" "$catalogue" "$files" "$rows"
settle "$catalogue"

# The four load paths take their repetitions in a random order, each after a warm-up pass, so
# that no path is always the first to run (the first ran up to 40 % slower in some runs, on a
# catalogue just written) and a drift of the machine's speed falls on all of them alike.
mixed=(--benchmark_enable_random_interleaving=true --benchmark_min_warmup_time=0.3)

echo "== our engine and libmdb (Google Benchmark, $reps repetitions, interleaved)"
"$bin/catalogue_bench" --catalogue="$catalogue" --benchmark_repetitions="$reps" "${mixed[@]}" \
  --benchmark_report_aggregates_only=true --benchmark_out="$work/bench.json" --benchmark_out_format=json

echo "== mdb-reader on Node ($passes passes)"
NODE_PATH="$node_dir/node_modules" node "$here/bench/mdbreader_bench.cjs" "$catalogue" --passes="$passes" \
  --json="$work/mdbreader.json"

echo "== peak memory of our DAO path alone (/usr/bin/time -v)"
/usr/bin/time -v "$bin/catalogue_load" "$catalogue" --only=dergi --passes=3 2>"$work/time.txt"
rss_kb="$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/time.txt")"

echo
node "$here/bench/summary.cjs" load "$work/bench.json" "$work/mdbreader.json" "$rss_kb"

# The program's files that the browser reads at start from the CD, when the Windows build is there.
program_args=()
if [ -f "$cd_dist/dergigez.exe" ]; then
  bash "$here/bench/cd_program_files.sh" "$cd_dist" >"$work/cd-program.tsv"
  program_args=(--program="$work/cd-program.tsv")
fi

# DIR as the staff burn it: the same issue files (hard links, or copies where links cannot be
# made) with the catalogue index that `dergi index` writes beside them, in OUT. DIR itself never
# gets an index, so the page-cache benchmarks read it as the editor leaves it.
with_index() {
  local dir="$1" out="$2"
  rm -rf "$out"
  cp -al "$dir" "$out" 2>/dev/null || { rm -rf "$out"; cp -a "$dir" "$out"; }
  "$build/tools/dergi/dergi" index "$out" >/dev/null
}

if [ "$with_cd" = 1 ]; then
  echo
  echo "== the browser started from a cover CD (modelled 48x drive; bench/cdmodel)"
  if [ ${#program_args[@]} -gt 0 ]; then
    echo "program files: $cd_dist ($(wc -l <"$work/cd-program.tsv") files read at start)"
  else
    echo "program files: none counted ($cd_dist/dergigez.exe is missing: run scripts/windows.sh first)"
  fi
  for n in 100 500; do
    make_once "$growth_dir/issues-$n" "$n" 150
    goal=3
    [ "$n" = 500 ] && goal=8
    echo "-- $n issues, as the editor leaves them and with the catalogue index (dergi index)"
    with_index "$growth_dir/issues-$n" "$growth_dir/indexed-$n"
    "$bin/cd_startup" "$growth_dir/issues-$n" --indexed="$growth_dir/indexed-$n" "${program_args[@]}" \
      --goal="$goal" --json="$work/cd-$n.json" || true
    rm -rf "$growth_dir/indexed-$n"
  done
fi

if [ "$with_writes" = 1 ]; then
  echo
  echo "== the staff's writes: our engine beside Jackcess (bench/staff_writes.sh)"
  bash "$here/bench/staff_writes.sh" "$bin"
fi

[ "$with_browser" = 1 ] || exit 0

echo
echo "== the browser: 1000 issues of 150 records in $browser_catalogue"
make_once "$browser_catalogue" 1000 150

echo "== start-up, list all and search in dergigez's main window (Google Benchmark, offscreen, $reps repetitions)"
QT_QPA_PLATFORM=offscreen "$bin/browser_bench" --catalogue="$browser_catalogue" --benchmark_repetitions="$reps" \
  --benchmark_report_aggregates_only=true --benchmark_out="$work/browser.json" --benchmark_out_format=json \
  2> >(grep -v "This plugin does not support" >&2)

echo "== peak memory of start-up, one list all and one search (/usr/bin/time -v)"
QT_QPA_PLATFORM=offscreen /usr/bin/time -v "$bin/browser_bench" --catalogue="$browser_catalogue" --once=a \
  2>"$work/browser-time.txt"
browser_rss_kb="$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/browser-time.txt")"

echo
node "$here/bench/summary.cjs" browser "$work/browser.json" "$browser_rss_kb"

if [ "$with_html" = 1 ]; then
  echo
  echo "== the catalogue's web site (dergi html) on the same catalogue, headless Chromium"
  if [ -x /usr/bin/chromium ] && NODE_PATH="$here/build/node/node_modules" node -e 'require("puppeteer-core")' 2>/dev/null; then
    "$build/tools/dergi/dergi" html "$browser_catalogue" "$work/site" || true
    NODE_PATH="$here/build/node/node_modules" node "$here/bench/html_bench.cjs" "$work/site" --runs=5 \
      2> >(grep -v "unexpected operator" >&2)
  else
    echo "left out: chromium or puppeteer-core is missing (bash scripts/setup.sh installs both)"
  fi
fi

echo
echo "== the editor's record window on issues of 1,000 and 10,000 records (offscreen, $reps repetitions)"
editor_jsons=()
for records in 1000 10000; do
  make_once "$growth_dir/records-$records" 1 "$records"
  QT_QPA_PLATFORM=offscreen "$bin/editor_bench" --issue="$growth_dir/records-$records/1.mdb" \
    --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/editor-$records.json" --benchmark_out_format=json \
    2> >(grep -v "This plugin does not support" >&2) | grep -E "median|^Run on|Load Average" || true
  editor_jsons+=("$work/editor-$records.json")
done
echo
node "$here/bench/summary.cjs" editor "${editor_jsons[@]}"

[ "$with_growth" = 1 ] || exit 0

echo
echo "== growth: the load and the browser at $growth_sizes issues of 150 records"
results="$work/growth"
mkdir -p "$results"
for n in $growth_sizes; do
  dir="$growth_dir/issues-$n"
  make_once "$dir" "$n" 150
  # Fewer repetitions where one iteration takes seconds; medians all the same.
  r=3
  startups=3
  searches=10
  echo "-- $n issues ($(uptime | sed 's/.*load average/load average/'))"
  "$bin/catalogue_bench" --catalogue="$dir" --benchmark_repetitions="$r" "${mixed[@]}" \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$results/load-$n.json" --benchmark_out_format=json >/dev/null
  NODE_PATH="$node_dir/node_modules" node "$here/bench/mdbreader_bench.cjs" "$dir" --passes=3 \
    --json="$results/reader-$n.json" >/dev/null
  QT_QPA_PLATFORM=offscreen "$bin/browser_bench" --catalogue="$dir" --startups="$startups" --searches="$searches" \
    --benchmark_repetitions="$r" --benchmark_report_aggregates_only=true \
    --benchmark_out="$results/browser-$n.json" --benchmark_out_format=json >/dev/null 2>&1
  QT_QPA_PLATFORM=offscreen /usr/bin/time -v "$bin/browser_bench" --catalogue="$dir" --once=a >/dev/null \
    2>"$results/time-$n.txt"
  sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$results/time-$n.txt" >"$results/rss-$n.txt"
  with_index "$dir" "$growth_dir/indexed-$n"
  "$bin/cd_startup" "$dir" --indexed="$growth_dir/indexed-$n" "${program_args[@]}" \
    --json="$results/cd-$n.json" >/dev/null || true
  rm -rf "$growth_dir/indexed-$n"
done
# The indexed add as the table grows: 1,000 records added one change each, without syncs, to an
# issue of Access's shape (AutoNumber key, index on progad) holding each size.
source "$here/bench/jackcess.sh"
if jackcess_present; then
  for m in ${DERGI_BENCH_ADD_SIZES:-1000 20000 200000}; do
    echo "-- the indexed add at $m records"
    rm -f "$work/add-$m.mdb"
    java -cp "$jack_cp" "$here/bench/JackWrites.java" shape "$work/add-$m.mdb" "$m" >/dev/null
    "$bin/staff_writes" add "$work/add-$m.mdb" 1000 --no-sync >"$results/add-$m.txt"
    rm -f "$work/add-$m.mdb"
  done
else
  echo "(the indexed add's growth left out: Java or ../shared/tools/jackcess is missing)"
fi
echo
# The plot's data lies beside it (growth.tsv beside growth.svg), so the figure can be read off.
data="${plot%.*}.tsv"
node "$here/bench/summary.cjs" growth "$results" "$data"
gnuplot -e "data='$data'; adds='${data%.*}-add.tsv'; out='$plot'" "$here/bench/growth.gp"
echo "plot: $plot (data: $data)"
if [ "$copy_plot" = 1 ]; then
  cp "$plot" "$here/bench/growth.svg"
  cp "$data" "$here/bench/growth.tsv"
  echo "copied into $here/bench/ (growth.svg, growth.tsv), which the README shows"
fi
