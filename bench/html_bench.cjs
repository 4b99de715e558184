// The catalogue's web site at the archive's size, in headless Chromium (puppeteer-core):
// the time from opening index.html to the first list on screen, each keystroke of a few
// typed searches answered (the list redrawn and the next frame painted), the page's memory,
// and the data file's size plain and compressed.
//   node bench/html_bench.cjs SITE [--runs=N] [--json=FILE]
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const puppeteer = require("puppeteer-core");

const site = path.resolve(process.argv[2] || "");
const runs = Number((process.argv.find((a) => a.startsWith("--runs=")) || "--runs=5").slice(7));
const jsonOut = (process.argv.find((a) => a.startsWith("--json=")) || "").slice(7);
if (!fs.existsSync(path.join(site, "index.html"))) {
  console.error("usage: node bench/html_bench.cjs SITE [--runs=N] [--json=FILE]");
  process.exit(2);
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const words = ["a", "winzip", "kâğıt", "ışık oyunu", "[1234", "zzzz"];

(async () => {
  const browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu"],
  });
  const firstList = [], keystrokes = [], heaps = [];
  let entries = 0;
  for (let run = 0; run < runs; ++run) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    await page.goto("file://" + path.join(site, "index.html"), { waitUntil: "domcontentloaded" });
    await page.waitForSelector("#lstdata .satir", { timeout: 60000 });
    // From the start of the navigation to the frame that shows the first list.
    firstList.push(await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done(performance.now())))));
    entries = Number(await page.$eval("#lblsayi", (e) => e.textContent));
    for (const word of words) {
      const times = await page.evaluate(async (word) => {
        const box = document.getElementById("txtSearch");
        const out = [];
        box.value = "";
        box.dispatchEvent(new Event("input"));
        for (const ch of word) {
          const start = performance.now();
          box.value += ch;
          box.dispatchEvent(new Event("input"));
          await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
          out.push(performance.now() - start);
        }
        return out;
      }, word);
      // The first keystroke of the first run also makes every entry's search form, once.
      keystrokes.push(...(run === 0 ? times.slice(word === words[0] ? 1 : 0) : times));
      if (run === 0 && word === words[0]) console.log(`first keystroke (makes the search forms): ${times[0].toFixed(1)} ms`);
    }
    const metrics = await page.metrics();
    heaps.push(metrics.JSHeapUsedSize / 1048576);
    await page.close();
  }
  await browser.close();
  const data = fs.readFileSync(path.join(site, "katalog.js"));
  const gz = zlib.gzipSync(data, { level: 9 }).length, br = zlib.brotliCompressSync(data).length;
  const result = {
    entries,
    firstListMs: median(firstList),
    keystrokeMedianMs: median(keystrokes),
    keystrokeMaxMs: Math.max(...keystrokes),
    heapMiB: median(heaps),
    dataBytes: data.length,
    dataGzipBytes: gz,
    dataBrotliBytes: br,
  };
  console.log(`entries: ${entries}`);
  console.log(`first list on screen: ${result.firstListMs.toFixed(0)} ms (median of ${runs}; goal 1000 ms: ${result.firstListMs <= 1000 ? "met" : "missed"})`);
  console.log(`a search keystroke: median ${result.keystrokeMedianMs.toFixed(1)} ms, slowest ${result.keystrokeMaxMs.toFixed(1)} ms (goal 50 ms: ${result.keystrokeMaxMs <= 50 ? "met" : "missed"})`);
  console.log(`page's JavaScript heap: ${result.heapMiB.toFixed(1)} MiB`);
  console.log(`data file katalog.js: ${(data.length / 1e6).toFixed(1)} MB, gzip ${(gz / 1e6).toFixed(1)} MB, brotli ${(br / 1e6).toFixed(1)} MB`);
  if (jsonOut) fs.writeFileSync(jsonOut, JSON.stringify(result) + "\n");
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
