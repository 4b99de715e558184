// The catalogue's web page: the browser's main window in a page, over the data file katalog.js
// (window.DERGI_KATALOG). Every text from the catalogue reaches the page as text (textContent,
// value), never as markup.
"use strict";

// The search rule of the programs: letter case ignored; i, ı, I and İ one letter; â, î, û as
// a, i, u; every other letter (ç, ğ, ö, ş, ü, é, ...) one of its own. Both texts are compared
// in their search form, a plain test of characters.
const DergiMatch = (() => {
  // Letters whose full upper case is longer than one letter (ß -> SS): each keeps itself, as a
  // letter's simple upper case does, so such texts go through the slow path below.
  const longUpper = /[\u00DF\u0149\u01F0\u0390\u03B0\u0587\u1E96-\u1E9A\u1F50-\u1FFC\uFB00-\uFB06\uFB13-\uFB17]/;
  const afterUpper = /[\u0130\u00C2\u00CE\u00DB]/g;
  const plain = { "\u0130": "I", "\u00C2": "A", "\u00CE": "I", "\u00DB": "U" };
  function letterUpper(ch) {
    const up = ch.toUpperCase();
    return [...up].length === 1 ? up : ch;
  }
  // The search form of a text. i and ı both upper-case to I here, as in the programs' rule.
  function key(text) {
    let up;
    if (!longUpper.test(text)) {
      up = text.toUpperCase();
    } else {
      up = "";
      for (const ch of text) up += letterUpper(ch);
    }
    return up.replace(afterUpper, (c) => plain[c]);
  }
  return {
    key,
    startsWith: (text, prefix) => key(text).startsWith(key(prefix)),
    contains: (text, needle) => key(text).includes(key(needle)),
  };
})();

if (typeof module !== "undefined") module.exports = { DergiMatch };

(() => {
  if (typeof document === "undefined") return;
  const data = window.DERGI_KATALOG;
  const $ = (id) => document.getElementById(id);
  const NOT_FOUND = "Bulunamadı.";
  const search = $("txtSearch"), list = $("lstdata"), count = $("lblsayi");
  const combo = $("Combo1"), rows = $("lstrows"), spacer = $("lstspacer");
  if (!data || !search || !list) return;

  // The data file: the issues [name, page] in the folder's order, the issue box's order, each
  // issue's record count, and every record's name and description as one text joined by
  // U+001F (split here in one call), with the texts that hold U+001F themselves in "fixes".
  const issues = data.issues;
  const total = data.counts.reduce((a, b) => a + b, 0);
  const SEP = "\u001f";
  const splitAll = (joined, kind) => {
    const texts = total === 0 ? [] : joined.split(SEP);
    for (const [k, i, text] of data.fixes) if (k === kind) texts[i] = text;
    return texts;
  };
  const names = splitAll(data.names, "n");
  let descriptionTexts = null;  // split on the first details shown
  const descriptions = (r) => (descriptionTexts || (descriptionTexts = splitAll(data.descriptions, "d")))[r];
  const issueOf = new Int32Array(total);
  for (let i = 0, r = 0; i < data.counts.length; ++i) for (let k = 0; k < data.counts[i]; ++k) issueOf[r++] = i;
  let folded = null;  // the search form of every combined entry, made on the first search

  // What the list shows: entries as record numbers (or -1 for "Bulunamadı."), combined (all
  // issues, "name-issue") or plain (one issue, the name alone).
  let shown = [], plainIssue = -1, active = -1;
  let base = [], baseFolded = [];  // the last listing, which a typed text narrows

  const entryText = (r) =>
    r < 0 ? NOT_FOUND : plainIssue >= 0 ? names[r] : names[r] + "-" + issues[issueOf[r]][0];

  const ROW = 20;  // pixels a row, as the style sheet sets them
  function render() {
    spacer.style.height = shown.length * ROW + "px";
    const first = Math.max(0, Math.floor(list.scrollTop / ROW) - 5);
    const last = Math.min(shown.length, first + Math.ceil(list.clientHeight / ROW) + 10);
    const frag = document.createDocumentFragment();
    for (let i = first; i < last; ++i) {
      const div = document.createElement("div");
      div.className = "satir" + (i === active ? " secili" : "");
      div.id = "satir-" + i;
      div.setAttribute("role", "option");
      div.setAttribute("aria-selected", i === active ? "true" : "false");
      div.style.top = i * ROW + "px";
      div.dataset.i = i;
      div.textContent = entryText(shown[i]);
      frag.appendChild(div);
    }
    rows.replaceChildren(frag);
    if (active >= 0 && active < shown.length) list.setAttribute("aria-activedescendant", "satir-" + active);
    else list.removeAttribute("aria-activedescendant");
  }

  function show(entries, issue) {
    shown = entries;
    plainIssue = issue;
    active = -1;
    list.scrollTop = 0;
    count.textContent = String(shown.length);
    render();
  }

  function foldAll() {
    if (folded) return;
    folded = new Array(names.length);
    for (let r = 0; r < names.length; ++r) folded[r] = DergiMatch.key(names[r] + "-" + issues[issueOf[r]][0]);
  }

  function setBase(entries, issue) {
    base = entries;
    baseFolded = null;
    show(entries, issue);
  }

  function listAll() {
    const all = new Array(names.length);
    for (let r = 0; r < names.length; ++r) all[r] = r;
    setBase(all, -1);
  }

  function listIssue() {
    const issue = combo.selectedIndex > 0 ? Number(combo.value) : -1;
    if (issue < 0) return;
    const own = [];
    for (let r = 0; r < names.length; ++r) if (issueOf[r] === issue) own.push(r);
    setBase(own, issue);
  }

  // The entries of the last listing that contain the text, as the browser's search finds them.
  function narrow() {
    const needle = DergiMatch.key(search.value);
    if (!baseFolded) {
      foldAll();
      baseFolded = plainIssue >= 0 ? base.map((r) => DergiMatch.key(names[r])) : base.map((r) => folded[r]);
    }
    const hits = [];
    for (let i = 0; i < base.length; ++i) {
      const f = baseFolded[i];
      if (f.length > 0 && f.includes(needle)) hits.push(base[i]);
    }
    show(hits.length ? hits : [-1], plainIssue);
  }

  function details(i) {
    const r = shown[i];
    if (r === undefined || r < 0) return;
    $("txtaciklama").value = descriptions(r);
    $("txtProgad").value = names[r];
    $("txtNerede").value = "Sayı : " + issues[issueOf[r]][0];
  }

  function activate(i, andShow) {
    if (shown.length === 0) return;
    active = Math.max(0, Math.min(shown.length - 1, i));
    const top = active * ROW;
    if (top < list.scrollTop) list.scrollTop = top;
    else if (top + ROW > list.scrollTop + list.clientHeight) list.scrollTop = top + ROW - list.clientHeight;
    render();
    if (andShow) details(active);
  }

  for (const i of data.order) {
    const option = document.createElement("option");
    option.value = String(i);
    option.textContent = issues[i][0];
    combo.appendChild(option);
  }

  $("aramaFormu").addEventListener("submit", (e) => {
    e.preventDefault();
    narrow();
  });
  search.addEventListener("input", narrow);
  $("Command4").addEventListener("click", () => {
    search.value = "";
    listAll();
  });
  $("Command5").addEventListener("click", listIssue);
  combo.addEventListener("keydown", (e) => {
    if (e.key === "Enter") {
      e.preventDefault();
      listIssue();
    }
  });
  list.addEventListener("scroll", render);
  list.addEventListener("click", (e) => {
    const row = e.target.closest(".satir");
    if (row) activate(Number(row.dataset.i), true);
  });
  list.addEventListener("keydown", (e) => {
    const page = Math.max(1, Math.floor(list.clientHeight / ROW) - 1);
    const moves = { ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page };
    if (e.key in moves) activate(active < 0 ? 0 : active + moves[e.key], false);
    else if (e.key === "Home") activate(0, false);
    else if (e.key === "End") activate(shown.length - 1, false);
    else if (e.key === "Enter" && active >= 0) details(active);
    else return;
    e.preventDefault();
  });
  window.addEventListener("resize", render);

  $("gezgin").hidden = false;
  listAll();
  search.focus();
})();
