// The page's search rule against the programs' table of cases (shared/text/tests/
// matching_cases.tsv), the same table the C++ suite runs, so that the two cannot drift.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { DergiMatch } = require("../../web/dergi.js");

const table = path.join(__dirname, "../../../../shared/text/tests/matching_cases.tsv");

test("every case of the programs' matching table", () => {
  const lines = fs.readFileSync(table, "utf8").split("\n");
  let cases = 0;
  for (const [n, line] of lines.entries()) {
    if (line.trim() === "" || line.startsWith("#")) continue;
    const [kind, needle, haystack, expected] = line.replace(/\r$/, "").split("\t");
    assert.ok(kind === "prefix" || kind === "substring", `line ${n + 1}: kind ${kind}`);
    const found = kind === "prefix" ? DergiMatch.startsWith(haystack, needle) : DergiMatch.contains(haystack, needle);
    assert.equal(found, expected === "1", `line ${n + 1}: ${kind} "${needle}" in "${haystack}"`);
    ++cases;
  }
  assert.ok(cases > 100, `only ${cases} cases read from ${table}`);
});
