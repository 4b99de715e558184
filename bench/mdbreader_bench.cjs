// The catalogue load with mdb-reader: for every issue database 1.mdb ... N.mdb of a folder,
// read the file, open the table and take one column of every row. Each pass is the whole
// catalogue, timed with process.hrtime.
//
// Usage: node mdbreader_bench.cjs DIR [--passes=5] [--table=tbldata] [--column=progad] [--json=FILE]
// Prints the milliseconds of each pass, then the median and the best; --json writes them too.
"use strict";
const fs = require("fs");
const path = require("path");
const MDBReader = require("mdb-reader").default ?? require("mdb-reader");

const args = process.argv.slice(2);
if (args.length < 1 || args[0].startsWith("--")) {
  console.error("usage: node mdbreader_bench.cjs DIR [--passes=N] [--table=NAME] [--column=NAME] [--json=FILE]");
  process.exit(2);
}
const option = (name, fallback) => {
  const a = args.find((x) => x.startsWith(`--${name}=`));
  return a ? a.slice(name.length + 3) : fallback;
};
const dir = args[0];
const passes = Number(option("passes", "5"));
const table = option("table", "tbldata");
const column = option("column", "progad");
const jsonOut = option("json", "");

const files = [];
for (let n = 1; fs.existsSync(path.join(dir, `${n}.mdb`)); ++n) files.push(path.join(dir, `${n}.mdb`));
if (files.length === 0) {
  console.error(`no 1.mdb in ${dir}`);
  process.exit(1);
}

function loadCatalogue() {
  let rows = 0;
  let chars = 0;
  for (const f of files) {
    const data = new MDBReader(fs.readFileSync(f)).getTable(table).getData({ columns: [column] });
    rows += data.length;
    for (const r of data) if (typeof r[column] === "string") chars += r[column].length;
  }
  return { rows, chars };
}

const times = [];
let last;
for (let p = 0; p < passes; ++p) {
  const start = process.hrtime.bigint();
  last = loadCatalogue();
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  times.push(ms);
  console.log(`mdb-reader pass ${p + 1}: ${files.length} files, ${last.rows} rows, ${last.chars} characters, ${ms.toFixed(2)} ms`);
}
const sorted = [...times].sort((a, b) => a - b);
const median = sorted[Math.floor(sorted.length / 2)];
console.log(`mdb-reader: median ${median.toFixed(2)} ms, best ${sorted[0].toFixed(2)} ms per catalogue`);
if (jsonOut)
  fs.writeFileSync(jsonOut, JSON.stringify({ files: files.length, rows: last.rows, chars: last.chars, times, median, best: sorted[0] }));
