// Measures how soon the gallery of a large collection shows, in headless Chromium: a measurement
// for docs/performance.md, not a test (run.sh does not run it).
//
//   node tests/browser/gallery_paint.mjs PATH/TO/skinslice-batch [SKINS [LOADS]]
//
// Converts the sample skin with --gallery into a temporary OUTDIR, serves it over a loopback
// server with assets/gallery-data.js replaced by SKINS made-up records (default 5,000) that point
// at the sample skin's main window (or its pieces when it has none), and loads the gallery LOADS
// times (default 7), each in a new page with the browser cache off. Prints, as medians: first contentful paint, the moment the first
// cards are in the page (the mark gallery.js sets), and the load event; also the data's size.

import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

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

// Outcomes and warnings in about the proportions of a real collection.
const data = Array.from({ length: skins }, (_, i) => {
  const outcome = i % 50 === 7 ? "failed" : i % 97 === 3 ? "not a skin" : "converted";
  return `S(${JSON.stringify({
    name: `synthetic skin ${i}`, href: encodeURIComponent(sample.name), source: `collection/synthetic skin ${i}.wsz`, outcome,
    error: outcome === "failed" ? { class: "EArchiveError", message: `Cannot read archive "collection/synthetic skin ${i}.wsz". Truncated input file`, file: `collection/synthetic skin ${i}.wsz` } : null,
    warnings: outcome === "converted" && i % 10 === 0 ? [{ code: "zero-width-letters", file: "gen.bmp", message: "3 title letters have width 0" }] : [],
    files: outcome === "converted" ? sample.files : 0, sheets: outcome === "converted" ? sheets : [],
    main_window: outcome === "converted" && sample.main_window === true, classic: outcome === "converted",
  })});\n`;
}).join("");

const types = { ".html": "text/html; charset=utf-8", ".css": "text/css", ".png": "image/png", ".js": "text/javascript" };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
  const type = types[path.extname(name)] ?? "application/octet-stream";
  if (name === "/assets/gallery-data.js") {
    res.writeHead(200, { "content-type": type }).end(data);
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
try {
  for (let i = 0; i < loads; ++i) {
    const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
    const session = await page.context().newCDPSession(page);
    await session.send("Network.setCacheDisabled", { cacheDisabled: true });
    await page.goto(url, { waitUntil: "load" });
    await page.waitForFunction(() => performance.getEntriesByName("gallery-cards-shown").length > 0
      && performance.getEntriesByType("paint").some((e) => e.name === "first-contentful-paint"));
    results.push(await page.evaluate(() => ({
      fcp: performance.getEntriesByType("paint").find((e) => e.name === "first-contentful-paint").startTime,
      cards: performance.getEntriesByName("gallery-cards-shown")[0].startTime,
      load: performance.getEntriesByType("navigation")[0].loadEventEnd,
      cardCount: document.querySelectorAll("#cards .card").length,
    })));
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
console.log(`${skins.toLocaleString("en")} skins, data ${(Buffer.byteLength(data) / 1024).toFixed(0)} KiB, ${loads} loads, medians:`);
console.log(`  first contentful paint ${median("fcp").toFixed(0)} ms`);
console.log(`  first cards in the page ${median("cards").toFixed(0)} ms (${results[0].cardCount} cards built)`);
console.log(`  load event ${median("load").toFixed(0)} ms`);
console.log(`  each load (fcp / cards ms): ${results.map((r) => `${r.fcp.toFixed(0)}/${r.cards.toFixed(0)}`).join(" ")}`);
