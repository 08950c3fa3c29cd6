// Measures how soon the gallery of a large collection shows, in headless Chromium: a measurement
// for docs/performance.md, not a test (run.sh does not run it).
//
//   node tests/browser/gallery_paint.mjs PATH/TO/skinslice-batch [SKINS [LOADS]]
//
// Converts the sample skin with --gallery into a temporary OUTDIR, serves it over a loopback
// server with its data replaced by SKINS made-up records (default 5,000), in chunks of 1,000 as
// the batch writes them, that point at the sample skin's main window (or its pieces when it has
// none), and loads the gallery LOADS times (default 7), each in a new page with the browser cache
// off. The records are as large as those of real archives (about 790 bytes: the warnings the
// converter writes, with messages of their real length), split as the batch splits them into
// index and details. Prints, as medians: first contentful paint, the moment the first cards are
// in the page (the mark gallery.js sets once chunk 0 has run), the load event, the moment every
// chunk has been read, the JavaScript heap and the renderer's resident memory once every chunk is
// read, and the time from each keystroke of a name typed into the filter (with the whole list
// read) to the next frame, and to the frame after the windows of the cards it built; also the
// data's size.

import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { chunkFiles, searchFiles } from "./gallery_chunks.mjs";

const [batch, skinsArg = "5000", loadsArg = "7"] = process.argv.slice(2);
if (!batch) {
  console.error("usage: node gallery_paint.mjs PATH/TO/skinslice-batch [SKINS [LOADS]]");
  process.exit(2);
}
const skins = Number(skinsArg);
const loads = Number(loadsArg);
const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

const work = fs.mkdtempSync(path.join(os.tmpdir(), "gallery-paint-"));
const outdir = path.join(work, "out");
execFileSync(batch, ["-q", "--gallery", "-o", outdir, path.join(repoRoot, "examples", "sample-skin")], { stdio: "inherit" });
const sample = JSON.parse(fs.readFileSync(path.join(outdir, "report.jsonl"), "utf8").split("\n")[0]);
const sheets = [...new Set(fs.readdirSync(path.join(outdir, sample.name, "web")).filter((f) => f.endsWith(".png")).map((f) => f.split("_")[0]))];

// Warnings as the converter writes them, with messages of their real length; a converted record
// carries one, three, six or three of them in turn, which makes records of real archives' size.
const warningSets = [
  [{ code: "sheet-smaller-than-layout", file: "volume.bmp", message: "volume.bmp is 68 x 420: 2 sprites reach outside it (volume_bg_27, volume_thumb_pressed); those parts are transparent" }],
  [
    { code: "sheet-smaller-than-layout", file: "Main.bmp", message: "the sheet is 275 x 110 pixels; its layout reaches to 275 x 116" },
    { code: "sheet-smaller-than-layout", file: "titlebar.bmp", message: "titlebar.bmp is 302 x 87: 9 sprites reach outside it (titlebar_clutter, titlebar_clutter_o_pressed, titlebar_clutter_a_pressed, titlebar_clutter_i_pressed, titlebar_clutter_d_pressed, titlebar_clutter_v_pressed, ...); those parts are transparent" },
    { code: "classic-file-unreadable", file: "nums_ex.bmp", message: "EInvalidGraphic: Bitmap image is not valid" },
  ],
  [
    { code: "short-pixel-data", file: "PLEDIT.BMP", message: "the pixel data is 1184 bytes shorter than the image" },
    { code: "zero-width-letters", file: "GEN.BMP", message: "3 title letters have width 0" },
    { code: "sheet-smaller-than-layout", file: "EQMAIN.BMP", message: "EQMAIN.BMP is 275 x 295: 14 sprites reach outside it (eqmain_slider_bg_14, eqmain_slider_bg_15, eqmain_slider_bg_16, eqmain_slider_bg_17, eqmain_slider_bg_18, eqmain_slider_bg_19, ...); those parts are transparent" },
    { code: "classic-file-unreadable", file: "EQ_EX.BMP", message: "EReadError: Cannot read file \"EQ_EX.BMP\". Stream read error" },
    { code: "sheet-smaller-than-layout", file: "SHUFREP.BMP", message: "SHUFREP.BMP is 92 x 85: 4 sprites reach outside it (shufrep_shuffle_pressed, shufrep_shuffle_on, shufrep_shuffle_on_pressed, shufrep_eq_on_pressed); those parts are transparent" },
    { code: "classic-file-unreadable", file: "genex.bmp", message: "the sheet is 0 x 0: no pixels" },
  ],
];
const records = Array.from({ length: skins }, (_, i) => {
  const outcome = i % 50 === 7 ? "failed" : i % 97 === 3 ? "not a skin" : "converted";
  return {
    name: `synthetic skin ${i}`, href: encodeURIComponent(sample.name), source: `collection/synthetic skin ${i}.wsz`, outcome,
    error: outcome === "failed" ? { class: "EArchiveError", message: `Cannot read archive "collection/synthetic skin ${i}.wsz". Truncated input file`, file: `collection/synthetic skin ${i}.wsz` } : null,
    warnings: outcome === "converted" ? warningSets[[0, 1, 2, 1][i % 4]] : [],
    files: outcome === "converted" ? sample.files : 0, sheets: outcome === "converted" ? sheets : [],
    main_window: outcome === "converted" && sample.main_window === true, classic: outcome === "converted",
  };
});
// Texts of the sizes real skins carry (readme files): median 1.5 KB, mean 2.8 KB, a few near
// 50 KB (log-normal, cut at 50 KB), lines of 40 to 80 characters, one in ten a paragraph on one
// line; words drawn from 30,000 made-up ones by their rank (Zipf), and each skin's maker named by
// a word of its own. Seeded: the same texts every run.
let seed = 12345;
const random = () => {
  seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
  return seed / 2 ** 32;
};
const syllables = ["ka", "lo", "mi", "ter", "dun", "sa", "vel", "or", "pi", "en", "ras", "tu", "bo", "gri", "an", "ze"];
const vocabulary = Array.from({ length: 30000 }, (_, r) => {
  let word = "";
  for (let n = r + 1; n > 0; n = Math.floor(n / 16)) word += syllables[n % 16];
  return word;
});
const rankCdf = (() => {
  const cdf = new Float64Array(vocabulary.length);
  let sum = 0;
  for (let r = 0; r < vocabulary.length; ++r) cdf[r] = sum += 1 / (r + 1);
  return cdf.map((v) => v / sum);
})();
function drawWord() {
  const u = random();
  let low = 0;
  let high = rankCdf.length - 1;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (rankCdf[mid] < u) low = mid + 1;
    else high = mid;
  }
  return vocabulary[low];
}
const textSize = () => {
  const normal = Math.sqrt(-2 * Math.log(1 - random())) * Math.cos(2 * Math.PI * random());
  return Math.min(50000, Math.round(Math.exp(Math.log(1500) + 1.117 * normal)));
};
function madeUpText(i) {
  const size = textSize();
  const lines = [`Skin by maker${i} — made with care`];
  let length = lines[0].length;
  while (length < size) {
    const width = random() < 0.1 ? 300 : 40 + Math.floor(random() * 40);
    let line = drawWord();
    while (line.length < width) line += (random() < 0.08 ? ", " : " ") + drawWord();
    lines.push(line);
    length += line.length + 1;
  }
  return lines.join("\n") + "\n";
}
const withTexts = process.env.GALLERY_TEXTS !== "0";
if (withTexts) records.forEach((r, i) => { r.texts = [{ file: "readme.txt", text: madeUpText(i) }]; });
const textBytes = records.reduce((n, r) => n + (r.texts ? Buffer.byteLength(r.texts[0].text) : 0), 0);
const sortedSizes = withTexts ? records.map((r) => Buffer.byteLength(r.texts[0].text)).sort((a, b) => a - b) : [0];

// What the records were as one line each, for their size.
const wholeBytes = records.reduce((n, r) => n + Buffer.byteLength(`S(${JSON.stringify({ ...r, texts: undefined })});\n`), 0);
const data = { ...chunkFiles(records), ...(withTexts ? searchFiles(records) : {}) };
const bytesOf = (kind) => Object.entries(data).filter(([p]) => p.includes(kind)).reduce((n, [, t]) => n + Buffer.byteLength(t), 0);

const types = { ".html": "text/html; charset=utf-8", ".css": "text/css", ".png": "image/png", ".js": "text/javascript" };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
  const type = types[path.extname(name)] ?? "application/octet-stream";
  if (name in data) {
    res.writeHead(200, { "content-type": type }).end(data[name]);
    return;
  }
  const file = path.join(outdir, path.normalize(name));
  if (!file.startsWith(outdir + path.sep) || !fs.statSync(file, { throwIfNoEntry: false })?.isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { "content-type": type });
  fs.createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const url = `http://127.0.0.1:${server.address().port}/index.html`;

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-quic"],
});
const results = [];
const searchWords = [`maker${Math.floor(skins / 2) + 7}`, vocabulary[25000], vocabulary[40], vocabulary[0]];
// The resident memory of the largest renderer process, in MiB (one page is open at a time).
function rendererRssMiB() {
  let largest = 0;
  for (const pid of fs.readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=renderer")) continue;
      const rss = Number(fs.readFileSync(`/proc/${pid}/status`, "utf8").match(/^VmRSS:\s+(\d+)/m)[1]) / 1024;
      largest = Math.max(largest, rss);
    } catch {
      // the process ended meanwhile
    }
  }
  return largest;
}
try {
  for (let i = 0; i < loads; ++i) {
    const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
    const session = await page.context().newCDPSession(page);
    await session.send("Network.setCacheDisabled", { cacheDisabled: true });
    await page.goto(url, { waitUntil: "load" });
    await page.waitForFunction(() => performance.getEntriesByName("gallery-cards-shown").length > 0
      && performance.getEntriesByType("paint").some((e) => e.name === "first-contentful-paint"));
    const cardCount = await page.evaluate(() => document.querySelectorAll("#cards .card").length);
    await page.waitForFunction(() => performance.getEntriesByName("gallery-all-read").length > 0, null, { timeout: 120000 });
    const shown = await page.evaluate(() => ({
      fcp: performance.getEntriesByType("paint").find((e) => e.name === "first-contentful-paint").startTime,
      cards: performance.getEntriesByName("gallery-cards-shown")[0].startTime,
      load: performance.getEntriesByType("navigation")[0].loadEventEnd,
      read: performance.getEntriesByName("gallery-all-read")[0].startTime,
    }));
    shown.cardCount = cardCount;
    const metrics = Object.fromEntries((await session.send("Performance.enable"), await session.send("Performance.getMetrics"))
      .metrics.map((m) => [m.name, m.value]));
    shown.heap = metrics.JSHeapUsedSize / 2 ** 20;
    shown.rss = rendererRssMiB();
    // A name typed into the filter, one key at a time: from each input event to the next frame.
    // Cards built at a keystroke draw their windows after that frame: also the time to the frame
    // after them.
    [shown.keys, shown.windows] = await page.evaluate(async (word) => {
      const input = document.getElementById("filter-name");
      const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      const times = [];
      const windows = [];
      for (let k = 1; k <= word.length; ++k) {
        const began = performance.now();
        input.value = word.slice(0, k);
        input.dispatchEvent(new Event("input", { bubbles: true }));
        await frame();
        times.push(performance.now() - began);
        while (document.querySelector("#cards .thumb.pending")) await frame();
        await frame();
        windows.push(performance.now() - began);
      }
      return [times, windows];
    }, "skin 4242");
    // Words searched in the texts, each on a page that has read every chunk: a maker's own word
    // (one skin), a rare word, a word of half the texts and the most common one; each typed whole
    // (its bucket read then), then the same again (read already). From the input event to the
    // frame after the text's matching cards are in the page, and to the frame after their lines.
    if (withTexts) {
      shown.search = [];
      for (const word of searchWords) {
        for (const again of [false, true]) {
          shown.search.push({ word, again, ...await page.evaluate(async (word) => {
            const input = document.getElementById("filter-name");
            const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
            const tick = () => new Promise((resolve) => setTimeout(resolve, 1));
            const began = performance.now();
            input.value = word;
            input.dispatchEvent(new Event("input", { bubbles: true }));
            while (input.getAttribute("aria-busy") !== "false") await tick();
            await frame();
            const cards = performance.now() - began;
            while ([...document.querySelectorAll("#cards .found")].some((f) => f.dataset.piece !== "" && f.textContent === "")) await tick();
            await frame();
            const lines = performance.now() - began;
            const count = document.getElementById("shown-count").textContent;
            input.value = "";
            input.dispatchEvent(new Event("input", { bubbles: true }));
            await frame();
            return { cards, lines, count };
          }, word) });
        }
      }
      shown.searchRss = rendererRssMiB();
      shown.searchHeap = (await session.send("Performance.getMetrics")).metrics.find((m) => m.name === "JSHeapUsedSize").value / 2 ** 20;
    }
    results.push(shown);
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}

const median = (key) => {
  const sorted = results.map((r) => r[key]).sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
console.log(`${skins.toLocaleString("en")} skins, records of ${(wholeBytes / skins).toFixed(0)} bytes; data ` +
  `${(bytesOf("index") / 1024).toFixed(0)} KiB of index (${(bytesOf("index") / skins).toFixed(0)} bytes a skin), ` +
  `${(bytesOf("details") / 1024).toFixed(0)} KiB of details (${(bytesOf("details") / skins).toFixed(0)} bytes a skin), ` +
  `${Object.keys(data).filter((p) => p.includes("gallery-index-")).length} chunks; ${loads} loads, medians:`);
console.log(`  first contentful paint ${median("fcp").toFixed(0)} ms`);
console.log(`  first cards in the page ${median("cards").toFixed(0)} ms (${results[0].cardCount} cards built)`);
console.log(`  load event ${median("load").toFixed(0)} ms`);
console.log(`  every chunk read ${median("read").toFixed(0)} ms`);
console.log(`  JavaScript heap once every chunk is read ${median("heap").toFixed(1)} MiB, renderer resident ${median("rss").toFixed(0)} MiB`);
const keys = results.flatMap((r) => r.keys).sort((a, b) => a - b);
console.log(`  filter keystroke to next frame: median ${keys[Math.floor(keys.length / 2)].toFixed(0)} ms, slowest ${keys[keys.length - 1].toFixed(0)} ms (${keys.length} keys)`);
const windows = results.flatMap((r) => r.windows).sort((a, b) => a - b);
console.log(`  filter keystroke to the frame after the new cards' windows: median ${windows[Math.floor(windows.length / 2)].toFixed(0)} ms, slowest ${windows[windows.length - 1].toFixed(0)} ms`);
console.log(`  each keystroke (next frame / windows ms): ${results.map((r) => r.keys.map((t, k) => `${t.toFixed(0)}/${r.windows[k].toFixed(0)}`).join(" ")).join(" | ")}`);
console.log(`  each load (fcp / cards ms): ${results.map((r) => `${r.fcp.toFixed(0)}/${r.cards.toFixed(0)}`).join(" ")}`);
if (withTexts) {
  console.log(`  texts: ${(textBytes / 2 ** 20).toFixed(0)} MiB, median ${sortedSizes[Math.floor(skins / 2)]} bytes, mean ${(textBytes / skins).toFixed(0)}, ` +
    `largest ${sortedSizes[skins - 1]}; search files: ${(bytesOf("search-text-") / 2 ** 20).toFixed(0)} MiB of lines, ` +
    `${((bytesOf("search-") - bytesOf("search-text-")) / 2 ** 20).toFixed(0)} MiB of buckets (largest ` +
    `${(Math.max(...Object.entries(data).filter(([p]) => /search-[0-9a-f]{3}\.js$/.test(p)).map(([, t]) => t.length)) / 1024).toFixed(0)} KiB)`);
  for (const word of searchWords) {
    for (const again of [false, true]) {
      const runs = results.map((r) => r.search.find((x) => x.word === word && x.again === again));
      const med = (key) => runs.map((x) => x[key]).sort((a, b) => a - b)[Math.floor(runs.length / 2)];
      console.log(`  search "${word}"${again ? " again" : ""} (${runs[0].count || "all shown"}): first matching cards ${med("cards").toFixed(0)} ms, ` +
        `their lines ${med("lines").toFixed(0)} ms (each: ${runs.map((x) => `${x.cards.toFixed(0)}/${x.lines.toFixed(0)}`).join(" ")})`);
    }
  }
  console.log(`  after the searches: JavaScript heap ${median("searchHeap").toFixed(1)} MiB, renderer resident ${median("searchRss").toFixed(0)} MiB`);
}
