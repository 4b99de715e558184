// The site `dergi html` writes, opened in headless Chromium from file:// and from a web server
// on the loopback address, used as a reader uses it: typing into the search, the issue box,
// the details, the keyboard, an issue page without JavaScript, hostile text shown as text.
//   DERGI_TOOL=path/to/dergi NODE_PATH=.../node_modules node --test site.test.cjs
// Needs Debian's chromium and the npm package puppeteer-core; without them the test says so and
// exits 77 (skipped), except under CI=true, where their absence is a failure.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const { execFileSync, spawnSync } = require("node:child_process");

const chromium = ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find((p) => fs.existsSync(p));
let puppeteer = null;
try {
  puppeteer = require("puppeteer-core");
} catch (e) {
  puppeteer = null;
}
if (!chromium || !puppeteer || !process.env.DERGI_TOOL) {
  const why = !chromium ? "chromium is not installed" : !puppeteer ? "puppeteer-core is not installed" : "DERGI_TOOL is not set";
  console.log(`site.test.cjs: ${why}`);
  process.exit(process.env.CI === "true" ? 1 : 77);
}

const tool = process.env.DERGI_TOOL;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "dergi-site-"));
const catalogue = path.join(work, "katalog");
const site = path.join(work, "site");
const HOSTILE_NAME = "Kötü <script>window.ran = 1</script>";
const HOSTILE_DESC = '<img src=x onerror="window.ran = 2"> & "tırnak" \'tek\'';

function dergi(...args) {
  return execFileSync(tool, args, { encoding: "utf8" });
}

function makeIssue(name, rows) {
  const file = path.join(catalogue, name + ".mdb");
  const csv = path.join(work, name + ".csv");
  const field = (t) => '"' + t.replace(/"/g, '""') + '"';
  fs.writeFileSync(csv, "progad,aciklama\n" + rows.map(([n, d]) => field(n) + "," + field(d)).join("\n") + "\n");
  dergi("create", file);
  dergi("import", file, csv);
}

let browser, server, serverUrl;
before(async () => {
  fs.mkdirSync(catalogue);
  makeIssue("Sayı 9", [["WINZIP 9", "Sıkıştırma programı."], ["IŞIK", "Işık oyunu."], [HOSTILE_NAME, HOSTILE_DESC]]);
  makeIssue("Sayı 10", [["Kâğıt Şablonu", "Şablonlar."], ["Firefox", "Web tarayıcısı."]]);
  makeIssue("Sayı 100", [["ICQ 2003b", "Anlık mesajlaşma.\nİkinci satır."]]);
  // An unreadable issue is reported and left out; the others are written.
  fs.writeFileSync(path.join(catalogue, "Bozuk.mdb"), "bu bir veritabanı değil");
  const run = spawnSync(tool, ["html", catalogue, site], { encoding: "utf8" });
  assert.equal(run.status, 1, run.stderr);
  assert.match(run.stderr, /Bozuk\.mdb/);
  server = http.createServer((req, res) => {
    const file = path.join(site, decodeURIComponent(new URL(req.url, "http://x").pathname));
    if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css" };
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    res.end(fs.readFileSync(file));
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  serverUrl = `http://127.0.0.1:${server.address().port}/`;
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--allow-file-access-from-files=false"],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// A page of the site with every console error, page error and dialog collected.
async function open(url, { javascript = true, width = 1024 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height: 800 });
  await page.setJavaScriptEnabled(javascript);
  const problems = [];
  page.on("console", (m) => m.type() === "error" && problems.push("console: " + m.text()));
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  page.on("dialog", async (d) => {
    problems.push("dialog: " + d.message());
    await d.dismiss();
  });
  await page.goto(url, { waitUntil: "load" });
  return { page, problems };
}

const listTexts = (page) => page.$$eval("#lstdata .satir", (rows) => rows.map((r) => r.textContent));
const countText = (page) => page.$eval("#lblsayi", (e) => e.textContent);

// Empties the search box as a reader does (select all, delete) and types `text`.
async function typeSearch(page, text) {
  await page.focus("#txtSearch");
  await page.$eval("#txtSearch", (e) => e.select());
  await page.keyboard.press("Backspace");
  assert.equal(await page.$eval("#txtSearch", (e) => e.value), "");
  await page.type("#txtSearch", text);
}

for (const where of ["file", "server"]) {
  test(`the main page from ${where}: list, search as typed, issue box, details`, async () => {
    const url = where === "file" ? "file://" + path.join(site, "index.html") : serverUrl + "index.html";
    const { page, problems } = await open(url);
    await page.waitForSelector("#lstdata .satir");
    assert.equal(await countText(page), "6");
    const all = await listTexts(page);
    assert.ok(all.includes("WINZIP 9-Sayı 9"), all.join("|"));
    assert.ok(!all.some((t) => t.includes("Bozuk")));

    for (const [typed, expected] of [["winzip", ["WINZIP 9-Sayı 9"]], ["ışık", ["IŞIK-Sayı 9"]],
                                     ["kağıt", ["Kâğıt Şablonu-Sayı 10"]], ["FIREFOX", ["Firefox-Sayı 10"]],
                                     ["sayı 10", ["Kâğıt Şablonu-Sayı 10", "Firefox-Sayı 10", "ICQ 2003b-Sayı 100"]],
                                     ["yok böyle", ["Bulunamadı."]]]) {
      await typeSearch(page, typed);
      assert.deepEqual(await listTexts(page), expected, typed);
      assert.equal(await countText(page), String(expected.length), typed);
    }

    // Tab goes through the page in reading order.
    await page.focus("#txtSearch");
    const order = [];
    for (let i = 0; i < 8; ++i) {
      await page.keyboard.press("Tab");
      order.push(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(order, ["Command3", "Command4", "Combo1", "Command5", "lstdata", "txtProgad", "txtaciklama", "txtNerede"]);
    // Enter in the search box searches; Tab reaches the list, arrows move, Enter shows details.
    await typeSearch(page, "icq");
    await page.keyboard.press("Enter");
    assert.deepEqual(await listTexts(page), ["ICQ 2003b-Sayı 100"]);
    await page.focus("#lstdata");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    assert.equal(await page.$eval("#txtProgad", (e) => e.value), "ICQ 2003b");
    assert.equal(await page.$eval("#txtaciklama", (e) => e.value), "Anlık mesajlaşma.\nİkinci satır.");
    assert.equal(await page.$eval("#txtNerede", (e) => e.value), "Sayı : Sayı 100");

    // The issue box, in the programs' number order, lists one issue's names alone.
    const options = await page.$$eval("#Combo1 option", (o) => o.map((x) => x.textContent));
    assert.deepEqual(options, ["Tekil Listeleme için...", "Sayı 9", "Sayı 10", "Sayı 100"]);
    await page.select("#Combo1", await page.$eval("#Combo1", (s) => s.options[2].value));
    await page.click("#Command5");
    assert.deepEqual(await listTexts(page), ["Kâğıt Şablonu", "Firefox"]);
    assert.equal(await countText(page), "2");
    await page.click("#lstdata .satir:nth-child(2)");
    assert.equal(await page.$eval("#txtNerede", (e) => e.value), "Sayı : Sayı 10");

    // Hostile text is shown as text and runs nothing.
    await page.click("#Command4");
    assert.equal(await countText(page), "6");
    await typeSearch(page, "kötü");
    const rows = await listTexts(page);
    assert.deepEqual(rows, [HOSTILE_NAME + "-Sayı 9"]);
    await page.click("#lstdata .satir");
    assert.equal(await page.$eval("#txtaciklama", (e) => e.value), HOSTILE_DESC);
    assert.equal(await page.evaluate(() => window.ran), undefined);
    assert.equal(await page.$$eval("img, script:not([src])", (e) => e.length), 0);
    assert.deepEqual(problems, []);
    await page.close();
  });
}

test("every page carries the policy that allows no inline script and no other origin", () => {
  const pages = [path.join(site, "index.html"), ...fs.readdirSync(path.join(site, "sayi")).map((f) => path.join(site, "sayi", f))];
  assert.equal(pages.length, 4);
  for (const p of pages) {
    const text = fs.readFileSync(p, "utf8");
    const policy = text.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/);
    assert.ok(policy, p);
    assert.match(policy[1], /default-src 'none'/);
    assert.match(policy[1], /script-src 'self'/);
    assert.doesNotMatch(text, /<script>(?!<)/, p);  // no inline script
    assert.doesNotMatch(text, /(src|href)="(https?:)?\/\//, p);  // nothing from elsewhere
    assert.match(text, /<html lang="tr">/);
  }
});

test("an issue page reads without JavaScript, hostile text as text", async () => {
  const file = fs.readdirSync(path.join(site, "sayi")).find((f) => f.includes("9") && !f.includes("10"));
  const { page, problems } = await open("file://" + path.join(site, "sayi", file), { javascript: false });
  const names = await page.$$eval("dt", (d) => d.map((x) => x.textContent));
  assert.deepEqual(names, ["WINZIP 9", "IŞIK", HOSTILE_NAME]);
  const descs = await page.$$eval("dd", (d) => d.map((x) => x.textContent));
  assert.equal(descs[2], HOSTILE_DESC);
  assert.equal(await page.$$eval("img", (e) => e.length), 0);
  assert.deepEqual(problems, []);
  // The main page without JavaScript still links every issue page.
  const main = await open("file://" + path.join(site, "index.html"), { javascript: false });
  const links = await main.page.$$eval("nav a", (a) => a.map((x) => x.textContent));
  assert.deepEqual(links, ["Sayı 9", "Sayı 10", "Sayı 100"]);
  await page.close();
  await main.page.close();
});

test("the page fits a phone's width without scrolling sideways", async () => {
  const { page, problems } = await open("file://" + path.join(site, "index.html"), { width: 360 });
  await page.waitForSelector("#lstdata .satir");
  const widths = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
  assert.ok(widths[0] <= widths[1], `page ${widths[0]} px wide on a ${widths[1]} px screen`);
  assert.deepEqual(problems, []);
  await page.close();
});

test("a second run replaces the site whole; a folder of other files is refused and kept", () => {
  const before = fs.readFileSync(path.join(site, "katalog.js"), "utf8");
  makeIssue("Sayı 11", [["Yeni Program", "Yeni."]]);
  spawnSync(tool, ["html", catalogue, site]);
  const now = fs.readFileSync(path.join(site, "katalog.js"), "utf8");
  assert.notEqual(now, before);
  assert.match(now, /Yeni Program/);
  assert.deepEqual(fs.readdirSync(work).filter((f) => f.startsWith("site.")), []);  // nothing left beside
  const other = path.join(work, "belgeler");
  fs.mkdirSync(other);
  fs.writeFileSync(path.join(other, "mektup.txt"), "önemli");
  const run = spawnSync(tool, ["html", catalogue, other], { encoding: "utf8" });
  assert.equal(run.status, 1);
  assert.match(run.stderr, /not a catalogue site/);
  assert.deepEqual(fs.readdirSync(other), ["mektup.txt"]);
});
