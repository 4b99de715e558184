// Reads what run.sh's benchmarks wrote (Google Benchmark JSON, mdb-reader JSON, peak RSS) and
// prints the tables and the goals; for the growth section it also writes the plot's data.
//
// Usage: node summary.cjs load    BENCH.json MDBREADER.json RSS_KB
//        node summary.cjs browser BROWSER.json RSS_KB
//        node summary.cjs editor  EDITOR-1000.json EDITOR-10000.json
//        node summary.cjs growth  DIR DATA.tsv      (DIR holds load-N.json, reader-N.json,
//                                                    browser-N.json and rss-N.txt for each size N)
"use strict";
const fs = require("fs");
const path = require("path");

const readJson = (f) => JSON.parse(fs.readFileSync(f, "utf8"));
const toMs = (b) => b.real_time * { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[b.time_unit];

// The median of the benchmark whose name is `name` or `name/...` (Google Benchmark appends
// iterations:N and real_time to the name); with one repetition, its only run.
function median(bench, name) {
  const named = (x) => x.run_name === name || x.run_name.startsWith(name + "/");
  const b =
    bench.benchmarks.find((x) => named(x) && x.aggregate_name === "median") ??
    bench.benchmarks.find((x) => named(x) && x.run_type === "iteration");
  if (!b) throw new Error(`no median for ${name}`);
  return { ms: toMs(b), entries: b.entries, rows: b.rows, files: b.files };
}

const fixed = (v, digits) => v.toFixed(digits);
const pad = (s, n) => String(s).padStart(n);

function printGoals(goals) {
  console.log("\ngoal                                      measured     goal");
  for (const [name, v, goal, ok, unit] of goals)
    console.log(`${name.padEnd(40)}${pad(fixed(v, 2) + unit, 12)}   ${(goal + unit).padEnd(10)}${ok(v) ? "met" : "MISSED"}`);
}

function load(benchFile, readerFile, rssKb) {
  const bench = readJson(benchFile);
  const reader = readJson(readerFile);
  const dao = median(bench, "DergiDao").ms;
  const base = median(bench, "PageBaseline").ms;
  const libmdb = median(bench, "Libmdb").ms;
  const rows = [
    ["our engine, DAO", dao],
    ["our engine, table scan", median(bench, "DergiScan").ms],
    ["page-read baseline", base],
    ["libmdb (mdbtools)", libmdb],
    ["mdb-reader (Node)", reader.median],
  ];
  const files = reader.files;
  const daoRows = median(bench, "DergiDao").rows;
  if (daoRows !== reader.rows) console.log(`WARNING: our engine read ${daoRows} rows, mdb-reader ${reader.rows}`);
  console.log(`Loading every progad of ${files} issue databases (${reader.rows} rows); median time per catalogue`);
  console.log("path                        ms/catalogue   us/file   time / DAO");
  for (const [name, ms] of rows)
    console.log(`${name.padEnd(26)}${pad(fixed(ms, 2), 14)}${pad(fixed((ms * 1000) / files, 1), 10)}${pad(fixed(ms / dao, 2), 12)}x`);
  printGoals([
    ["libmdb time / DAO time", libmdb / dao, ">= 4", (v) => v >= 4, "x"],
    ["mdb-reader time / DAO time", reader.median / dao, ">= 8", (v) => v >= 8, "x"],
    ["DAO time / baseline time", dao / base, "<= 1.3", (v) => v <= 1.3, "x"],
    ["peak RSS of the DAO run", Number(rssKb) / 1024, "< 32", (v) => v < 32, " MiB"],
  ]);
}

const browserRows = [
  ["start-up to a filled list", "StartUp"],
  ["list all (Command4)", "ListAll"],
  ['search "a"', "Search/many"],
  ['search "oyun"', "Search/some"],
  ['search "[1234"', "Search/few"],
];

function browser(benchFile, rssKb) {
  const bench = readJson(benchFile);
  const ms = {};
  let total = 0;
  const lines = [];
  for (const [label, name] of browserRows) {
    const m = median(bench, name);
    ms[name] = m.ms;
    if (name === "ListAll") total = m.entries;
    lines.push(`${label.padEnd(28)}${pad(fixed(m.ms, 2), 8)}${pad(m.entries, 12)}`);
  }
  console.log(`dergigez on ${total} entries; median time`);
  console.log("what                             ms     entries after");
  for (const l of lines) console.log(l);
  const slowestSearch = Math.max(...browserRows.filter((r) => r[1].startsWith("Search")).map((r) => ms[r[1]]));
  printGoals([
    ["start-up to a filled list", ms.StartUp, "< 150", (v) => v < 150, " ms"],
    ["list all", ms.ListAll, "< 30", (v) => v < 30, " ms"],
    ["slowest search", slowestSearch, "< 5", (v) => v < 5, " ms"],
    ["peak RSS, start-up + list all + search", Number(rssKb) / 1024, "< 40", (v) => v < 40, " MiB"],
  ]);
}

function editor(...files) {
  console.log("dergiduzen's record window on one issue; median time");
  console.log("records   fill ms   keystroke ms   add one ms   entries after the keystroke");
  const by = {};
  for (const f of files) {
    const bench = readJson(f);
    const fill = median(bench, "Fill");
    const key = median(bench, "SearchKey");
    const add = median(bench, "AddRecord");
    by[fill.entries] = { fill: fill.ms, key: key.ms };
    console.log(`${pad(fill.entries, 7)}${pad(fixed(fill.ms, 2), 10)}${pad(fixed(key.ms, 2), 15)}${pad(fixed(add.ms, 2), 13)}${pad(key.entries, 14)}`);
  }
  const big = by[Math.max(...Object.keys(by).map(Number))];
  printGoals([
    ["list filled, largest issue", big.fill, "< 50", (v) => v < 50, " ms"],
    ["a search keystroke, largest issue", big.key, "< 5", (v) => v < 5, " ms"],
  ]);
}

function growth(dir, dataFile) {
  const sizes = fs
    .readdirSync(dir)
    .map((f) => /^load-(\d+)\.json$/.exec(f))
    .filter(Boolean)
    .map((m) => Number(m[1]))
    .sort((a, b) => a - b);
  const table = [];
  for (const n of sizes) {
    const load = readJson(path.join(dir, `load-${n}.json`));
    const reader = readJson(path.join(dir, `reader-${n}.json`));
    const row = { n, files: reader.files };
    const perFile = (ms) => (ms * 1000) / reader.files;  // microseconds
    row.dao = perFile(median(load, "DergiDao").ms);
    row.scan = perFile(median(load, "DergiScan").ms);
    row.base = perFile(median(load, "PageBaseline").ms);
    row.libmdb = perFile(median(load, "Libmdb").ms);
    row.reader = perFile(reader.median);
    const browserFile = path.join(dir, `browser-${n}.json`);
    if (fs.existsSync(browserFile)) {
      const b = readJson(browserFile);
      const all = median(b, "ListAll");
      row.entries = all.entries;
      const perEntry = (ms) => (ms * 1e6) / all.entries;  // nanoseconds
      row.startMs = median(b, "StartUp").ms;
      row.listMs = all.ms;
      row.searchMs = median(b, "Search/many").ms;
      row.start = perEntry(row.startMs);
      row.list = perEntry(row.listMs);
      row.search = perEntry(row.searchMs);
      const rssFile = path.join(dir, `rss-${n}.txt`);
      if (fs.existsSync(rssFile)) row.rss = Number(fs.readFileSync(rssFile, "utf8").trim()) / 1024;
    }
    const cdFile = path.join(dir, `cd-${n}.json`);
    if (fs.existsSync(cdFile)) {
      const cd = readJson(cdFile);
      row.cd = cd.totalSeconds;
      row.cdCatalogue = cd.catalogueSeconds;
      row.cdProgram = cd.programSeconds;
      if (cd.indexed) {
        row.cdIndexed = cd.indexed.totalSeconds;
        row.cdIndexedCatalogue = cd.indexed.catalogueSeconds;
        row.cdIndexedProgram = cd.indexed.programSeconds;
      }
    }
    table.push(row);
  }
  console.log("How the cost grows with the catalogue (issues of 150 records; medians)");
  console.log("           catalogue load, us per file                      browser, ns per entry (ms in all)");
  console.log(" issues     DAO    scan  baseline  libmdb  mdb-reader      entries   start-up            list all          search \"a\"     peak RSS");
  for (const r of table) {
    let line = `${pad(r.n, 7)}${pad(fixed(r.dao, 1), 8)}${pad(fixed(r.scan, 1), 8)}${pad(fixed(r.base, 1), 10)}${pad(fixed(r.libmdb, 1), 8)}${pad(fixed(r.reader, 1), 12)}`;
    if (r.entries !== undefined)
      line += `${pad(r.entries, 13)}${pad(fixed(r.start, 0), 7)} (${pad(fixed(r.startMs, 1), 7)})${pad(fixed(r.list, 0), 7)} (${pad(fixed(r.listMs, 1), 7)})${pad(fixed(r.search, 0), 6)} (${pad(fixed(r.searchMs, 1), 6)})${r.rss !== undefined ? pad(fixed(r.rss, 1) + " MiB", 12) : ""}`;
    console.log(line);
  }
  const spread = (key) => {
    const v = table.map((r) => r[key]).filter((x) => x !== undefined);
    return v.length ? Math.max(...v) / Math.min(...v) : NaN;
  };
  printGoals([
    ["per-file DAO load cost, largest / least", spread("dao"), "<= 1.5", (v) => v <= 1.5, "x"],
    ["per-entry list-all cost, largest / least", spread("list"), "<= 1.5", (v) => v <= 1.5, "x"],
  ]);
  // Start-up also pays the program's fixed costs, which weigh most on the smallest catalogue.
  console.log(`(per-entry start-up cost, largest / least: ${fixed(spread("start"), 2)}x; no goal)`);
  if (table.some((r) => r.cd !== undefined)) {
    console.log("\nThe browser started from a cover CD (modelled 48x drive), seconds to a filled list");
    console.log("          as the editor leaves the folder      with the catalogue index (dergi index)");
    console.log(" issues   program  catalogue     total      program  catalogue     total");
    for (const r of table)
      if (r.cd !== undefined) {
        let line = `${pad(r.n, 7)}${pad(fixed(r.cdProgram, 2), 10)}${pad(fixed(r.cdCatalogue, 2), 11)}${pad(fixed(r.cd, 2), 10)}`;
        if (r.cdIndexed !== undefined)
          line += `${pad(fixed(r.cdIndexedProgram, 2), 13)}${pad(fixed(r.cdIndexedCatalogue, 2), 11)}${pad(fixed(r.cdIndexed, 2), 10)}`;
        console.log(line);
      }
  }
  const adds = fs
    .readdirSync(dir)
    .map((f) => /^add-(\d+)\.txt$/.exec(f))
    .filter(Boolean)
    .map((m) => Number(m[1]))
    .sort((a, b) => a - b)
    .map((m) => {
      const [, count, seconds] = fs.readFileSync(path.join(dir, `add-${m}.txt`), "utf8").trim().split(/\s+/);
      return { records: m, us: (Number(seconds) * 1e6) / Number(count) };
    });
  if (adds.length) {
    console.log("\nOne record added, one change each without syncs, to an indexed issue of Access's shape");
    console.log(" records   us per add");
    for (const a of adds) console.log(`${pad(a.records, 8)}${pad(fixed(a.us, 1), 13)}`);
    const us = adds.map((a) => a.us);
    printGoals([["per-record indexed add cost, largest / least", Math.max(...us) / Math.min(...us), "<= 1.5", (v) => v <= 1.5, "x"]]);
    fs.writeFileSync(dataFile.replace(/\.tsv$/, "") + "-add.tsv",
                     "# records\tus\n" + adds.map((a) => `${a.records}\t${a.us}`).join("\n") + "\n");
  }
  const cols = ["n", "dao", "scan", "base", "libmdb", "reader", "start", "list", "search", "cd", "cdCatalogue",
                "cdIndexed", "cdIndexedCatalogue"];
  const lines = ["# " + cols.join("\t")];
  for (const r of table) lines.push(cols.map((c) => (r[c] === undefined ? "NaN" : String(r[c]))).join("\t"));
  fs.writeFileSync(dataFile, lines.join("\n") + "\n");
}

const [what, ...rest] = process.argv.slice(2);
const sections = { load, browser, editor, growth };
if (!sections[what]) {
  console.error("usage: node summary.cjs load|browser|editor|growth ...");
  process.exit(2);
}
sections[what](...rest);
