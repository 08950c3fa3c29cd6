// Loads the gallery that skinslice-batch --gallery wrote for run.sh's small collection, in headless
// Chromium, over a loopback server and from disk (file://), and checks it against the batch's own
// report.jsonl and the files on disk: one card per skin in report order with its name, outcome and
// warnings; failed and "not a skin" inputs with their error; each converted card's window: the
// main window (classic/window-main.png, one image) where the skin has main.bmp, else drawn from its
// pieces, every image loaded at its own size; filters by name and outcome showing exactly the skins
// they should; a skin's page opening from its card with its windows, live main window and hover
// title bar; names made of markup staying text; with 5,000 made-up skins, far fewer cards in the
// page than skins; and, on a collection of 5,000 skins each with its own files, the cards where a
// fast scroll of 20,000 px stops show their images while the requests of the cards scrolled past
// are cancelled (how long the cards take is reported, never asserted: tests time nothing). The data
// comes in chunks: a card's warnings show their texts (from the details, read only for the chunks
// of the cards built) on hover; the first chunks show while a later one is held back, the summary
// saying the list is still being read, and a copy read late joins its card; a gallery whose batch
// is still running shows what it has written, over a server and from disk, never an earlier run's
// chunks beside it. No request may fail (one the page gives up, for a card it drops while its image
// loads or in a page the test leaves, is no failure), no console error be logged, no dialog open.
//
// Expects GALLERY_DIR, the OUTDIR of the batch (run.sh prepares it). GALLERY_SCREENSHOT set: a
// screenshot of the gallery goes to docs/gallery.png (or to the value itself when it ends in ".png").

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { launchChromium } from "./chromium.mjs";
import { bucketOf, chunkFiles, fold, searchFiles, wordsOf } from "./gallery_chunks.mjs";
import { decodePng } from "./png.mjs";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const galleryDir = (() => {
  const dir = process.env.GALLERY_DIR;
  if (!dir || !fs.statSync(path.join(dir, "report.jsonl"), { throwIfNoEntry: false })?.isFile()) {
    throw new Error("GALLERY_DIR must name the output folder of skinslice-batch --gallery (tests/browser/run.sh prepares it)");
  }
  return path.resolve(dir);
})();

// ---- What the batch wrote, independent of the page ----------------------------------------------

const fullReport = fs.readFileSync(path.join(galleryDir, "report.jsonl"), "utf8").trimEnd().split("\n").map((l) => JSON.parse(l));
// The skins that have cards, in report order: a duplicate joins the card of the skin it copies.
const report = fullReport.filter((r) => r.outcome !== "duplicate");
const copiesOf = (name) => fullReport.filter((r) => r.duplicate_of === name);
const duplicateCount = fullReport.length - report.length;
const fileName = (source) => path.basename(source);
const byName = new Map(report.map((r) => [r.name, r]));
const markupName = "<img src=x onerror=alert(1)> #%?&'\"";
const latin1Name = "caf\uFFFD";  // the folder is "caf" and byte E9

// The folder names on disk as bytes, found by what the report shows of them.
const folderBytes = new Map(fs.readdirSync(galleryDir, { encoding: "buffer" })
  .filter((b) => fs.statSync(Buffer.concat([Buffer.from(galleryDir + "/"), b])).isDirectory())
  .map((b) => [new TextDecoder().decode(b), b]));
// A URL path segment naming exactly those bytes.
const segment = (bytes) => [...bytes].map((b) => (/[A-Za-z0-9._~-]/.test(String.fromCharCode(b)) ? String.fromCharCode(b) : `%${b.toString(16).toUpperCase().padStart(2, "0")}`)).join("");

// Bytes of a URL path, percent escapes decoded; null for a path that steps out of the root.
function pathBytes(pathname) {
  const out = [];
  for (let i = 0; i < pathname.length;) {
    if (pathname[i] === "%" && /^[0-9a-fA-F]{2}$/.test(pathname.slice(i + 1, i + 3))) {
      out.push(parseInt(pathname.slice(i + 1, i + 3), 16));
      i += 3;
    } else {
      out.push(...Buffer.from(pathname[i]));
      i += 1;
    }
  }
  const bytes = Buffer.from(out);
  const parts = bytes.toString("latin1").split("/");
  return parts.some((p) => p === "." || p === "..") ? null : bytes;
}

// ---- Serving and browsing -------------------------------------------------------------------------

const contentTypes = { ".html": "text/html; charset=utf-8", ".css": "text/css", ".png": "image/png", ".js": "text/javascript" };

// Serves the gallery folder; overrides maps a path to the text served in place of the file.
function serve(root, overrides = {}) {
  const server = http.createServer((req, res) => {
    const pathname = new URL(req.url, "http://127.0.0.1").pathname;
    const type = contentTypes[path.extname(pathname)] ?? "application/octet-stream";
    if (pathname in overrides) {
      res.writeHead(200, { "content-type": type }).end(overrides[pathname]);
      return;
    }
    const bytes = pathBytes(pathname === "/" ? "/index.html" : pathname);
    const file = bytes && Buffer.concat([Buffer.from(root), bytes]);
    if (!file || !fs.statSync(file, { throwIfNoEntry: false })?.isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "content-type": type });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => resolve({ base: `http://127.0.0.1:${server.address().port}`, server }));
  });
}

let context;
let browser;
const servers = [];

before(async () => {
  browser = await launchChromium("gallery-profile-");
  context = browser.context;
});

after(async () => {
  await browser?.close();
  for (const server of servers) server.close();
});

async function served(overrides) {
  const s = await serve(galleryDir, overrides);
  servers.push(s.server);
  return s.base;
}

// Waits until the page has read every chunk of the data it links.
const allRead = (page) => page.waitForFunction(() => performance.getEntriesByName("gallery-all-read").length > 0);

// In the page, from its start: tells window.imageDropped the address of every image whose source
// the page takes away (or changes) before it has loaded, so cancelling its request on purpose, as
// the gallery does for the cards it drops; and window.pageLeft when the test leaves the page.
function noteCancellations() {
  const loaded = new WeakSet();
  addEventListener("load", (e) => { if (e.target instanceof HTMLImageElement) loaded.add(e.target); }, true);
  new MutationObserver((records) => {
    for (const r of records) {
      if (!(r.target instanceof HTMLImageElement)) continue;
      if (r.oldValue && !loaded.has(r.target)) window.imageDropped(new URL(r.oldValue, document.baseURI).href);
      loaded.delete(r.target);
    }
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ["src"], attributeOldValue: true });
  addEventListener("pagehide", () => window.pageLeft());
}

// A page that notes every failed request, console error, page error and dialog, and every request
// for the data (in problems.data, by file name); once loaded, it has read all the data unless
// waitForData is false. A request cancelled (net::ERR_ABORTED) is a failure too unless the page
// gave it up: an image it dropped while loading (checkNoProblems matches those), or anything still
// loading in a document the test has left (cancelled when, or after, the next one was asked for).
async function openPage(url, { waitForData = true } = {}) {
  const page = await context.newPage();
  const problems = { failed: [], errors: [], dialogs: [], data: [], aborted: [], dropped: [] };
  let documents = 0;  // the main frame's documents asked for or left so far
  const startedIn = new WeakMap();  // request -> the value of documents when it started
  await page.exposeBinding("imageDropped", (_, href) => { problems.dropped.push(href); });
  await page.exposeBinding("pageLeft", () => { ++documents; });
  await page.addInitScript(noteCancellations);
  page.on("framenavigated", (f) => { if (f === page.mainFrame()) ++documents; });
  page.on("request", (r) => {
    if (r.isNavigationRequest() && r.frame() === page.mainFrame()) ++documents;
    startedIn.set(r, documents);
    const name = new URL(r.url()).pathname.split("/").pop();
    if (name.startsWith("gallery-index-") || name.startsWith("gallery-details-") || name.startsWith("search-")) problems.data.push(name);
  });
  page.on("requestfailed", (r) => {
    if (r.failure()?.errorText !== "net::ERR_ABORTED") problems.failed.push(`${r.url()} ${r.failure()?.errorText}`);
    else if (startedIn.get(r) === documents) problems.aborted.push(r.url());
  });
  page.on("response", (r) => { if (r.status() >= 400) problems.failed.push(r.url()); });
  page.on("console", (m) => { if (m.type() === "error") problems.errors.push(`${m.text()} ${m.location().url}`); });
  page.on("pageerror", (e) => problems.errors.push(String(e)));
  page.on("dialog", (d) => { problems.dialogs.push(d.message()); d.dismiss().catch(() => {}); });
  // The chunks after the first hold the load event back, as long as they are read.
  await page.goto(url, { waitUntil: waitForData ? "load" : "domcontentloaded" });
  if (waitForData) await allRead(page);
  await page.mouse.move(1, 1);
  return { page, problems };
}

function checkNoProblems(problems) {
  // Each cancelled request of the page's own document is one of an image the page dropped.
  const dropped = [...problems.dropped];
  const unexplained = problems.aborted.filter((href) => {
    const i = dropped.indexOf(href);
    if (i >= 0) dropped.splice(i, 1);
    return i < 0;
  });
  assert.deepEqual([...problems.failed, ...unexplained.map((href) => `${href} cancelled, its image still wanted`)], [],
    "no request failed");
  assert.deepEqual(problems.errors, [], "no console error");
  assert.deepEqual(problems.dialogs, [], "no dialog opened");
}

// What every card in the page shows.
const readCards = (page) => page.$$eval("#cards .card", (cards) => cards.map((c) => {
  const text = (selector) => c.querySelector(selector)?.textContent ?? null;
  return {
    index: Number(c.dataset.index), name: c.querySelector(".name").firstChild?.textContent ?? null,
    source: c.querySelector(".name").title, also: text(".name .also"), copies: text(".copies"),
    copiesTitle: c.querySelector(".copies")?.title ?? null,
    outcome: text(".outcome"), warnings: text(".warnings"), warningsTitle: c.querySelector(".warnings").title, codes: text(".codes"),
    href: c.getAttribute("href"), errorClass: text(".error-class"), errorMessage: text(".error-message"),
    errorFile: text(".error-file"), headline: text(".headline"), note: text(".thumb .note"),
    images: c.querySelectorAll("img").length, visible: c.checkVisibility(),
  };
}));

// Every card of the list, scrolling through it (only the cards near the view are built).
async function allCards(page) {
  const cards = new Map();
  await page.evaluate(() => window.scrollTo(0, 0));
  for (;;) {
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    for (const c of await readCards(page)) cards.set(c.index, c);
    const more = await page.evaluate(() => {
      const before = window.scrollY;
      window.scrollBy(0, window.innerHeight / 2);
      return window.scrollY > before;
    });
    if (!more) break;
  }
  await page.evaluate(() => window.scrollTo(0, 0));
  return [...cards.values()].sort((a, b) => a.index - b.index);
}

// Scrolls the card into view, waits for its window (a card built at a keystroke draws it after
// the next frame) and its images, and returns what they are.
async function cardImages(page, index) {
  const card = page.locator(`#cards .card[data-index="${index}"]`);
  await card.scrollIntoViewIfNeeded();
  await page.waitForFunction((i) => {
    const c = document.querySelector(`#cards .card[data-index="${i}"]`);
    return c && !c.querySelector(".thumb.pending") && [...c.querySelectorAll("img")].every((img) => img.complete);
  }, index);
  return card.evaluate((c) => [...c.querySelectorAll("img")].map((img) => ({
    src: img.src, path: new URL(img.src).pathname, w: img.naturalWidth, h: img.naturalHeight,
    layoutW: img.width, layoutH: img.height, loading: img.loading,
  })));
}

async function setFilter(page, query, show) {
  await page.fill("#filter-name", query);
  await page.click(`.outcomes button[data-show="${show}"]`);
}

const plural = (n, one, many) => `${n.toLocaleString("en")} ${n === 1 ? one : many}`;

function expectedSummary(records, duplicates = 0) {
  const count = (f) => records.filter(f).length;
  return `${plural(records.length, "skin", "skins")}: ${count((r) => r.outcome === "converted").toLocaleString("en")} converted ` +
    `(${count((r) => r.warnings.length > 0).toLocaleString("en")} with warnings), ` +
    `${count((r) => r.outcome === "failed").toLocaleString("en")} failed, ` +
    `${plural(count((r) => r.outcome === "not a skin"), "not a skin", "not skins")}` +
    (duplicates > 0 ? `; ${plural(duplicates, "more copy", "more copies")} of them.` : ".");
}

// Whether a skin's card shows its main window: the batch found main.bmp (skin.json lists the inputs)
// and composed window-main.png.
function hasMainWindow(name) {
  const classic = Buffer.concat([Buffer.from(`${galleryDir}/`), folderBytes.get(name), Buffer.from("/classic/")]);
  const file = (f) => Buffer.concat([classic, Buffer.from(f)]);
  if (!fs.statSync(file("window-main.png"), { throwIfNoEntry: false })?.isFile()) return false;
  return JSON.parse(fs.readFileSync(file("skin.json"), "utf8")).inputs.some((i) => i.name === "main.bmp");
}

// The sheets a converted skin has, from the files in its web/.
function sheetsOnDisk(name) {
  const web = Buffer.concat([Buffer.from(`${galleryDir}/`), folderBytes.get(name), Buffer.from("/web")]);
  return new Set(fs.readdirSync(web).filter((f) => f.endsWith(".png")).map((f) => f.split("_")[0]));
}

// ---- The gallery of the small collection --------------------------------------------------------

// What run.sh put in the collection, in the byte order of the inputs' names.
const collection = [
  [markupName, "converted"], ["broken", "failed"], [latin1Name, "converted"], ["colours", "converted"],
  ["colours~copy", "duplicate"], ["no-main", "converted"], ["no-video", "converted"], ["only-text", "converted"],
  ["other-player", "not a skin"], ["sample", "converted"], ["tinted", "converted"], ["zero-letters", "converted"],
  ["zz copy of colours", "duplicate"],
];
const cardNames = collection.filter(([, o]) => o !== "duplicate").map(([n]) => n);

describe("gallery over a loopback server", () => {
  let base;
  let page;
  let problems;

  before(async () => {
    base = await served();
    ({ page, problems } = await openPage(`${base}/index.html`));
  });

  after(async () => {
    await page?.close();
  });

  test("the batch made of the collection what run.sh meant", () => {
    assert.deepEqual(fullReport.map((r) => [r.name, r.outcome]), collection);
    assert.deepEqual(copiesOf("colours").map((r) => r.name), ["colours~copy", "zz copy of colours"]);
    assert.ok(copiesOf("colours").every((r) => r.sha256 === byName.get("colours").sha256));
    assert.equal(byName.get("broken").error.class, "EArchiveError");
    assert.deepEqual([...new Set(byName.get("zero-letters").warnings.map((w) => w.code))], ["zero-width-letters"]);
    assert.deepEqual(byName.get("only-text").warnings.map((w) => w.code), ["no-sheet"]);
    assert.deepEqual(report.filter((r) => !["zero-letters", "only-text"].includes(r.name)).flatMap((r) => r.warnings), []);
  });

  test("the summary counts every outcome", async () => {
    assert.equal(await page.textContent("#summary"), expectedSummary(report, duplicateCount));
  });

  test("one card per skin, in report order, with its name, outcome and warnings", async () => {
    const cards = await allCards(page);
    assert.deepEqual(cards.map((c) => c.index), report.map((_, i) => i));
    for (const [i, r] of report.entries()) {
      const c = cards[i];
      assert.equal(c.name, r.name, `card ${i} name`);
      // File names, not the paths the inputs were given by; a skin's copies with it.
      const copies = copiesOf(r.name);
      assert.equal(c.source, [r, ...copies].map((x) => fileName(x.source)).join("\n"), `${r.name} source`);
      if (copies.length === 0) {
        assert.deepEqual([c.also, c.copies], [null, null], `${r.name} has no copies`);
      } else {
        assert.equal(c.also, ` (also ${copies.map((x) => x.name).join(", ")})`, `${r.name} names its copies`);
        assert.equal(c.copies, `${copies.length + 1} copies`, `${r.name} counts its copies`);
        assert.equal(c.copiesTitle, [r, ...copies].map((x) => x.name).join("\n"));
      }
      assert.equal(c.outcome, r.outcome, `${r.name} outcome`);
      assert.equal(c.warnings, plural(r.warnings.length, "warning", "warnings"), `${r.name} warnings`);
      assert.equal(c.codes, [...new Set(r.warnings.map((w) => w.code))].join(", "), `${r.name} warning codes`);
      if (r.outcome === "converted") {
        // The link names the folder's exact bytes, and the page is there.
        assert.equal(c.href, `${segment(folderBytes.get(r.name))}/index.html`, `${r.name} link`);
        assert.equal(c.errorClass, null);
      } else {
        assert.equal(c.href, null, `${r.name} has no page`);
        assert.equal(c.images, 0, `${r.name} asks for no image`);
      }
    }
  });

  test("the gallery's data holds the inputs' file names, not the paths they were given by", () => {
    const data = ["gallery-index-0.js", "gallery-details-0.js"].map((f) => fs.readFileSync(path.join(galleryDir, "assets", f), "utf8")).join("");
    assert.ok(data.includes("broken.wsz") && data.includes("zero-width-letters"), "the data read is the collection's");
    const collectionDir = path.dirname(fullReport[0].source);
    assert.ok(path.isAbsolute(collectionDir), "run.sh gives the collection by its absolute path");
    assert.ok(!data.includes(collectionDir), "no path of the converting machine in the gallery");
    assert.ok(fullReport.every((r) => r.source.startsWith(`${collectionDir}/`)), "report.jsonl keeps the paths");
  });

  // The texts are in the details, read for the cards built: the tooltip of the card's count.
  test("a card's warnings show their texts on hover", async () => {
    const warned = report.filter((r) => r.warnings.length > 0);
    assert.ok(warned.length > 0);
    for (const r of warned) {
      const index = report.indexOf(r);
      const card = page.locator(`#cards .card[data-index="${index}"]`);
      await card.scrollIntoViewIfNeeded();
      await card.locator(".warnings").hover();
      await page.waitForFunction((i) => document.querySelector(`#cards .card[data-index="${i}"] .warnings`).title !== "", index);
      const title = await card.locator(".warnings").getAttribute("title");
      assert.equal(title, r.warnings.map((w) => `${w.code}${w.file ? ` (${w.file})` : ""}: ${w.message}`).join("\n"), r.name);
    }
    assert.ok(problems.data.includes("gallery-details-0.js"));
    await page.mouse.move(1, 1);
  });

  test("failed and not-a-skin inputs show their outcome and why", async () => {
    const cards = await allCards(page);
    const failed = report.filter((r) => r.outcome === "failed");
    const notSkins = report.filter((r) => r.outcome === "not a skin");
    assert.ok(failed.length > 0 && notSkins.length > 0);
    for (const r of failed) {
      const c = cards.find((card) => card.name === r.name);
      // As the report says, but with the archive's file name for the path it was given by.
      const published = (text) => text.replaceAll(r.source, fileName(r.source));
      assert.deepEqual([c.errorClass, c.errorMessage, c.errorFile], [r.error.class, published(r.error.message), published(r.error.file)], r.name);
      assert.ok(r.error.file.startsWith("/"), "the report keeps the path");
      assert.ok(c.errorMessage.includes("broken.wsz"), "the message names the archive");
    }
    for (const r of notSkins) {
      const c = cards.find((card) => card.name === r.name);
      assert.equal(c.headline, "Not a skin", r.name);
      assert.equal(c.errorClass, null);
    }
  });

  test("each converted card shows its main window, or draws a window from its own skin's pieces, every image loaded at its size", async () => {
    const order = ["pledit", "gen", "video", "mb", "avs"];
    const withMain = report.filter((r) => r.outcome === "converted" && hasMainWindow(r.name)).map((r) => r.name);
    assert.deepEqual(withMain.sort(), collection.filter(([n, o]) => o === "converted" && !["no-main", "only-text"].includes(n)).map(([n]) => n).sort(),
      "every skin with main.bmp has its main window");
    for (const [index, r] of report.entries()) {
      if (r.outcome !== "converted") continue;
      const images = await cardImages(page, index);
      if (hasMainWindow(r.name)) {
        assert.equal(images.length, 1, `${r.name}: one image`);
        const [img] = images;
        assert.equal(img.path, `/${segment(folderBytes.get(r.name))}/classic/window-main.png`, `${r.name}: its main window`);
        assert.deepEqual([img.w, img.h, img.layoutW, img.layoutH], [275, 116, 275, 116], `${r.name}: loaded at its size`);
        assert.equal(img.loading, "lazy");
        continue;
      }
      const sheets = sheetsOnDisk(r.name);
      const stem = order.find((s) => sheets.has(s));
      if (!stem) {
        assert.equal(images.length, 0, `${r.name}: no sheet, no image`);
        const c = (await readCards(page)).find((card) => card.index === index);
        assert.match(c.note, /No sheet bitmap/, `${r.name} says it has no window`);
        continue;
      }
      assert.ok(images.length >= 8, `${r.name}: a window of pieces`);
      const prefix = `/${segment(folderBytes.get(r.name))}/web/${stem}_`;
      for (const img of images) {
        assert.ok(img.path.startsWith(prefix), `${r.name}: ${img.path} is a piece of its ${stem}.bmp`);
        const bytes = pathBytes(img.path);
        assert.ok(fs.statSync(Buffer.concat([Buffer.from(galleryDir), bytes])).isFile(), `${img.path} is on disk`);
        assert.ok(img.w > 0, `${img.path} loaded`);
        assert.deepEqual([img.w, img.h], [img.layoutW, img.layoutH], `${img.path} drawn at its own size`);
        assert.equal(img.loading, "lazy");
      }
    }
  });

  // The sample skin's region.txt cuts off its main window's lower corners: there the card shows.
  test("a card's main window shows region.txt's shape over the card's own background", async () => {
    // A page of its own, whose cards are moved onto whole pixels (the text above them is not).
    const { page: own, problems: ownProblems } = await openPage(`${base}/index.html`);
    const index = report.findIndex((r) => r.name === "sample");
    await cardImages(own, index);
    const card = own.locator(`#cards .card[data-index="${index}"]`);
    await card.evaluate((c) => {
      const top = c.querySelector(".thumb").getBoundingClientRect().top;
      document.getElementById("cards").style.top = `${Math.ceil(top) - top}px`;
    });
    const background = await card.evaluate((c) => getComputedStyle(c).backgroundColor);
    const [r, g, b] = background.match(/\d+/g).map(Number);
    const shot = decodePng(await card.locator(".thumb").screenshot());
    const want = decodePng(fs.readFileSync(path.join(galleryDir, "sample", "classic", "window-main.png")));
    assert.deepEqual([shot.width, shot.height], [want.width, want.height], "thumbnail size");
    let cut = 0;
    for (let i = 0; i < want.width * want.height; ++i) {
      const [got, pic] = [shot.data.subarray(4 * i, 4 * i + 3), want.data.subarray(4 * i, 4 * i + 4)];
      const expected = pic[3] === 0 ? [r, g, b] : [...pic.subarray(0, 3)];
      assert.ok(pic[3] === 0 || pic[3] === 255, "no partly transparent pixel");
      assert.deepEqual([...got], expected, `thumbnail pixel (${i % want.width},${Math.floor(i / want.width)})`);
      if (pic[3] === 0) ++cut;
    }
    assert.equal(cut, 2 * 3 * 102 + 269 * 3, "the lower corners and the bottom rows are cut away");
    checkNoProblems(ownProblems);
    await own.close();
  });

  test("filters by name and outcome show exactly the matching skins", async () => {
    const cases = [
      // query, button, the names expected (checked against the report's own filtering below)
      ["", "all", cardNames],
      ["", "failed", ["broken"]],
      ["", "warnings", ["only-text", "zero-letters"]],
      ["", "not-a-skin", ["other-player"]],
      ["", "converted", collection.filter(([, o]) => o === "converted").map(([n]) => n)],
      // A skin is found by any of its names, its copies' included, and by their file names.
      ["zz copy", "all", ["colours"]],
      ["COLOURS~", "converted", ["colours"]],
      ["of colours.wsz", "all", ["colours"]],
      [".zip", "all", ["other-player"]],
      ["SAMPLE", "all", ["sample"]],
      ["o", "warnings", ["only-text", "zero-letters"]],
      ["x", "failed", []],
      ["<img", "all", [markupName]],
      ["caf", "converted", [latin1Name]],
      ["no such skin", "all", []],
    ];
    const tests = {
      all: () => true, failed: (r) => r.outcome === "failed", warnings: (r) => r.warnings.length > 0,
      "not-a-skin": (r) => r.outcome === "not a skin", converted: (r) => r.outcome === "converted",
    };
    for (const [query, show, names] of cases) {
      const namesOf = (r) => [r, ...copiesOf(r.name)].flatMap((x) => [x.name, fileName(x.source)]);
      const fromReport = report.filter((r) => tests[show](r) && namesOf(r).some((n) => n.toLowerCase().includes(query.toLowerCase())))
        .map((r) => r.name);
      assert.deepEqual(fromReport, names, `the case "${query}" ${show} agrees with the report`);
      await setFilter(page, query, show);
      const cards = await allCards(page);
      assert.deepEqual(cards.map((c) => c.name), names, `"${query}" ${show}`);
      // A card built at a keystroke draws its window just after.
      const drawn = names.find((n) => byName.get(n)?.outcome === "converted" && hasMainWindow(n));
      if (drawn) {
        const images = await cardImages(page, report.findIndex((r) => r.name === drawn));
        assert.ok(images.length === 1 && images[0].w === 275, `"${query}" ${show}: ${drawn}'s main window drawn`);
      }
      assert.equal(await page.locator("#no-match").isVisible(), names.length === 0, `"${query}" ${show}: no-match note`);
      assert.equal(await page.getAttribute(`.outcomes button[data-show="${show}"]`, "aria-pressed"), "true");
    }
    await setFilter(page, "", "all");
  });

  test("markup in names and messages stays text", async () => {
    const c = (await allCards(page)).find((card) => card.index === 0);
    assert.equal(c.name, markupName);
    assert.equal(await page.locator('img[src="x"], #cards b, #cards script').count(), 0);
    assert.deepEqual(problems.dialogs, []);
  });

  const pages = [
    // The playlist is the live one of classic/, not assembled from web/.
    { name: "sample", windows: ["gen", "video", "mb", "avs"] },
    { name: "no-video", windows: ["gen", "mb", "avs"] },
    { name: markupName, windows: ["gen", "video", "mb", "avs"] },
    { name: latin1Name, windows: ["gen", "video", "mb", "avs"] },
  ];
  for (const { name, windows } of pages) {
    test(`the page of ${JSON.stringify(name)} opens from its card, shows its windows and hover title bar`, async () => {
      const index = report.findIndex((r) => r.name === name);
      await setFilter(page, "", "all");
      const card = page.locator(`#cards .card[data-index="${index}"]`);
      await card.scrollIntoViewIfNeeded();
      await Promise.all([page.waitForURL(`**/${segment(folderBytes.get(name))}/index.html`), card.click()]);
      await page.waitForLoadState("load");
      assert.equal(await page.textContent("h1"), name);
      assert.equal(await page.title(), `${name} · skin preview`);
      // The live main window, equalizer and playlist, from the skin's classic/.
      await page.waitForFunction(() => document.documentElement.dataset.classicWindows === "ready");
      const shown = await page.$$eval(".windows .window-box", (boxes) => boxes.filter((b) => b.checkVisibility()).map((b) => b.dataset.sheet));
      assert.deepEqual(shown, windows);
      assert.equal(await page.locator("#main-window").isVisible(), true);
      assert.equal(await page.locator("#equalizer-window").isVisible(), true);
      assert.equal(await page.locator("#playlist-window").isVisible(), true);
      if (name === "sample") {
        const cells = await page.$$eval('[data-element="main_title_text"] > *', (els) => els.map((e) => e.className));
        assert.deepEqual(cells.slice(0, 7), [..."sample"].map((c) => `skin_text_${c}`).concat("skin_text_space"), "title spells the name");
      }
      // Every piece of the page loaded from the skin's own web/.
      const pieces = await page.$$eval("section.sheet img", (imgs) => imgs.map((i) => ({ ok: i.complete && i.naturalWidth > 0, src: i.src })));
      assert.ok(pieces.length > 0 && pieces.every((p) => p.ok), "pieces loaded");
      const titleBar = () => page.$$eval("#gen-window .skin_gen_t *", (els) =>
        els.map((el) => getComputedStyle(el).backgroundImage).filter((i) => i !== "none" && !/gen_l[ai]_/.test(i)));
      const letterImage = () => page.$eval("#gen-window .skin_gen_l_s", (el) => getComputedStyle(el).backgroundImage);
      const before = await titleBar();
      assert.ok(before.length >= 6 && before.every((i) => /\/web\/gen_ti[a-z]*\.png/.test(i)), `inactive title bar: ${before}`);
      assert.match(await letterImage(), /\/web\/gen_li_s\.png/);
      await page.hover("#gen-window");
      const hovered = await titleBar();
      assert.ok(hovered.length === before.length && hovered.every((i) => /\/web\/gen_ta[a-z]*\.png/.test(i)), `active title bar: ${hovered}`);
      assert.match(await letterImage(), /\/web\/gen_la_s\.png/);
      await page.mouse.move(1, 1);
      // Back to the gallery by its link.
      await Promise.all([page.waitForURL(`${base}/index.html`), page.click("nav a")]);
      await page.waitForLoadState("load");
      assert.equal(await page.textContent("#summary"), expectedSummary(report, duplicateCount));
    });
  }

  test("coming back from a skin's page keeps the filter", async () => {
    await setFilter(page, "tint", "converted");
    await Promise.all([page.waitForURL("**/tinted/index.html"), page.click("#cards .card")]);
    await page.goBack({ waitUntil: "load" });
    assert.equal(await page.inputValue("#filter-name"), "tint");
    assert.deepEqual((await allCards(page)).map((c) => c.name), ["tinted"]);
    await setFilter(page, "", "all");
  });

  test("screenshot", { skip: !process.env.GALLERY_SCREENSHOT }, async () => {
    const target = process.env.GALLERY_SCREENSHOT.endsWith(".png")
      ? path.resolve(process.env.GALLERY_SCREENSHOT) : path.join(repoRoot, "docs", "gallery.png");
    const shot = await context.newPage();
    await shot.setViewportSize({ width: 1260, height: 790 });
    await shot.goto(`${base}/index.html`, { waitUntil: "load" });
    await shot.waitForFunction(() => !document.querySelector("#cards .thumb.pending") && [...document.querySelectorAll("#cards img")]
      .filter((i) => i.getBoundingClientRect().top < innerHeight).every((i) => i.complete));
    await shot.screenshot({ path: target });
    await shot.close();
    assert.ok(fs.statSync(target).size > 0);
  });

  // Last, so that it covers everything above.
  test("no request failed, no console error, no dialog, no broken image", async () => {
    const broken = await page.$$eval("img", (imgs) => imgs.filter((i) => i.complete && i.naturalWidth === 0).map((i) => i.src));
    assert.deepEqual(broken, []);
    checkNoProblems(problems);
  });
});

describe("gallery opened from disk", () => {
  test("cards and images load from file://, and a skin's page opens", async () => {
    const { page, problems } = await openPage(pathToFileURL(path.join(galleryDir, "index.html")).href);
    assert.equal(await page.textContent("#summary"), expectedSummary(report, duplicateCount));
    for (const [index, r] of report.entries()) {
      if (r.outcome !== "converted" || r.warnings.some((w) => w.code === "no-sheet")) continue;
      const images = await cardImages(page, index);
      assert.ok(images.length > 0 && images.every((i) => i.w > 0), `${r.name}: images loaded`);
    }
    const index = report.findIndex((r) => r.name === "sample");
    await Promise.all([page.waitForURL("**/sample/index.html"), page.click(`#cards .card[data-index="${index}"]`)]);
    await page.waitForLoadState("load");
    assert.equal(await page.locator("#gen-window").isVisible(), true);
    checkNoProblems(problems);
    await page.close();
  });
});

// ---- A large collection -------------------------------------------------------------------------

describe("a gallery of 5,000 skins", () => {
  const count = 5000;
  const sample = report.find((r) => r.name === "sample");
  const sheets = [...sheetsOnDisk("sample")];
  const records = Array.from({ length: count }, (_, i) => {
    const outcome = i % 50 === 7 ? "failed" : i % 97 === 3 ? "not a skin" : "converted";
    return {
      name: `synthetic ${i}`, href: segment(folderBytes.get(sample.name)), source: `collection/synthetic ${i}.wsz`, outcome,
      error: outcome === "failed" ? { class: "EArchiveError", message: `Cannot read archive "synthetic ${i}.wsz"`, file: `synthetic ${i}.wsz` } : null,
      warnings: outcome === "converted" && i % 10 === 0 ? [{ code: "zero-width-letters", file: "gen.bmp", message: "letters of width 0" }] : [],
      files: outcome === "converted" ? sample.files : 0, sheets: outcome === "converted" ? sheets : [],
      main_window: outcome === "converted" && i % 13 !== 5, classic: outcome === "converted",
    };
  });
  let page;
  let problems;

  before(async () => {
    const base = await served(chunkFiles(records));
    ({ page, problems } = await openPage(`${base}/index.html`));
  });

  after(async () => {
    await page?.close();
  });

  const cardCount = () => page.locator("#cards .card").count();

  test("the page holds far fewer cards than skins, wherever the list is scrolled", async () => {
    assert.equal(await page.textContent("#summary"), expectedSummary(records));
    const atTop = await cardCount();
    assert.ok(atTop > 0 && atTop < 100, `${atTop} cards at the top`);
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await page.locator(`#cards .card[data-index="${count - 1}"]`).waitFor();
    const atEnd = await cardCount();
    assert.ok(atEnd < 100, `${atEnd} cards at the end`);
    const last = (await readCards(page)).find((c) => c.index === count - 1);
    assert.equal(last.name, records[count - 1].name);
    const images = await cardImages(page, count - 1);
    assert.ok(images.length > 0 && images.every((i) => i.w > 0), "the last card's images loaded");
  });

  test("the details are read for the chunks of the cards built with warnings, and give their tooltips", async () => {
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    const last = records.findLastIndex((r) => r.warnings.length > 0);
    const title = page.locator(`#cards .card[data-index="${last}"] .warnings[title]`);
    await title.waitFor();
    assert.equal(await title.getAttribute("title"), "zero-width-letters (gen.bmp): letters of width 0");
    // The list was seen at its top and at its end only: chunks 0 and 4.
    assert.deepEqual(problems.data.filter((f) => f.startsWith("gallery-details-")), ["gallery-details-0.js", "gallery-details-4.js"]);
    await page.evaluate(() => window.scrollTo(0, 0));
  });

  test("filters work on the whole list", async () => {
    await setFilter(page, "synthetic 4321", "all");
    assert.deepEqual((await allCards(page)).map((c) => c.name), ["synthetic 4321"]);
    await setFilter(page, "", "failed");
    const failed = records.filter((r) => r.outcome === "failed").length;
    assert.equal(await page.textContent("#shown-count"), `${plural(failed, "skin", "skins")} shown`);
    assert.ok(await cardCount() < 100);
    await setFilter(page, "", "all");
  });

  test("no request failed, no console error, no dialog, no broken image", async () => {
    const broken = await page.$$eval("img", (imgs) => imgs.filter((i) => i.complete && i.naturalWidth === 0).map((i) => i.src));
    assert.deepEqual(broken, []);
    checkNoProblems(problems);
  });
});

// ---- A fast scroll through a large collection ----------------------------------------------------

describe("a fast scroll through 5,000 skins", () => {
  const count = 5000;
  const scroll = 20000;  // px, in 40 steps of one frame each
  // Each image is answered after this long, as from a server busy reading a large collection from
  // disk: requests left running for cards scrolled past would then hold up the others.
  const imageDelay = 25;  // ms
  const sample = report.find((r) => r.name === "sample");
  const sampleFolder = folderBytes.get(sample.name);
  const records = Array.from({ length: count }, (_, i) => ({
    name: `skin ${i}`, href: `skins/${i}`, source: `collection/skin ${i}.wsz`, outcome: "converted", error: null,
    warnings: [], files: sample.files, sheets: [...sheetsOnDisk("sample")], main_window: true, classic: true,
  }));
  const data = chunkFiles(records);
  let base;
  let servedImages = 0;
  const receivedImages = [];  // every image request's path, in the order the server got them

  before(async () => {
    // skins/<i>/... is the sample skin's folder: every skin has URLs of its own, as in a real
    // collection, so that no card's image comes from the cache.
    const server = http.createServer((req, res) => {
      const pathname = new URL(req.url, "http://127.0.0.1").pathname;
      const type = contentTypes[path.extname(pathname)] ?? "application/octet-stream";
      if (pathname in data) {
        res.writeHead(200, { "content-type": type }).end(data[pathname]);
        return;
      }
      const skin = pathname.match(/^\/skins\/\d+(\/.*)$/);
      const bytes = skin ? Buffer.concat([Buffer.from("/"), sampleFolder, Buffer.from(skin[1])]) : pathBytes(pathname);
      const file = bytes && Buffer.concat([Buffer.from(galleryDir), bytes]);
      if (!file || !fs.statSync(file, { throwIfNoEntry: false })?.isFile()) {
        res.writeHead(404).end();
        return;
      }
      if (type === "image/png") receivedImages.push(pathname);
      setTimeout(() => {
        ++servedImages;
        res.writeHead(200, { "content-type": type, "cache-control": "no-store" });
        fs.createReadStream(file).pipe(res);
      }, type === "image/png" ? imageDelay : 0);
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    servers.push(server);
    base = `http://127.0.0.1:${server.address().port}`;
  });

  test("the cards where the scroll stops show their images; the requests of cards scrolled past are cancelled", async (t) => {
    const page = await context.newPage();
    const requests = { started: 0, finished: 0, cancelled: 0, failed: [] };
    const errors = [];
    page.on("request", (r) => { if (r.url().endsWith(".png")) ++requests.started; });
    page.on("requestfinished", (r) => { if (r.url().endsWith(".png")) ++requests.finished; });
    page.on("requestfailed", (r) => {
      if (r.url().endsWith(".png") && r.failure()?.errorText === "net::ERR_ABORTED") ++requests.cancelled;
      else requests.failed.push(`${r.url()} ${r.failure()?.errorText}`);
    });
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
    page.on("pageerror", (e) => errors.push(String(e)));
    // The page marks the moment the scroll stops in the server's list of requests.
    let receivedAtStop = -1;
    await page.exposeFunction("scrollStopped", () => { receivedAtStop = receivedImages.length; });
    await page.goto(`${base}/index.html`, { waitUntil: "load" });
    await page.waitForFunction(() => [...document.querySelectorAll("#cards .card")]
      .filter((c) => { const b = c.getBoundingClientRect(); return b.bottom > 0 && b.top < innerHeight; })
      .every((c) => [...c.querySelectorAll("img")].every((i) => i.complete && i.naturalWidth > 0)));

    // The scroll, then every card in view until it has its images; the times are for the report.
    const result = await page.evaluate(async (distance) => {
      const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
      const start = scrollY;
      const began = performance.now();
      for (let i = 0; i < 40; ++i) {
        scrollBy(0, distance / 40);
        await frame();
      }
      await window.scrollStopped();
      const stopped = performance.now();
      const inView = () => [...document.querySelectorAll("#cards .card")]
        .filter((c) => { const b = c.getBoundingClientRect(); return b.bottom > 0 && b.top < innerHeight; });
      const shown = (cards) => cards.length > 0 &&
        cards.every((c) => [...c.querySelectorAll("img")].every((i) => i.complete && i.naturalWidth > 0));
      // A bound on the wait only, so that a page that never shows its cards fails instead of hanging.
      while (!shown(inView()) && performance.now() - stopped < 60000) await frame();
      return {
        scrolled: scrollY - start, scrollMs: stopped - began, shownMs: performance.now() - stopped,
        cards: inView().length, shown: shown(inView()),
        inPage: [...document.querySelectorAll("#cards img")].map((i) => new URL(i.src).pathname),
      };
    }, scroll);
    await page.waitForLoadState("networkidle");
    // Requests the server got after the scroll stopped for images no longer in the page, for the
    // report: how many depends on how soon the browser's network process hears of the
    // cancellations, which a loaded machine delays; the cancellations themselves are asserted below.
    const inPage = new Set(result.inPage);
    const late = receivedImages.slice(receivedAtStop).filter((p) => !inPage.has(p));
    t.diagnostic(`scrolled ${result.scrolled} px in ${result.scrollMs.toFixed(0)} ms; the ${result.cards} cards in view showed ` +
      `${result.shownMs.toFixed(0)} ms after the scroll stopped; images: ${requests.started} asked for, ${requests.finished} loaded, ` +
      `${requests.cancelled} cancelled, ${servedImages} answered by the server, ${late.length} of cards gone got after the stop`);
    assert.equal(result.scrolled, scroll);
    assert.ok(result.shown, "the cards in view show their images");
    assert.ok(receivedAtStop >= 0);
    assert.deepEqual(requests.failed, [], "no request failed but those cancelled");
    assert.deepEqual(errors, [], "no console error");
    // Requests for cards no longer in the page were cancelled: what loaded is about what is in view.
    assert.ok(requests.cancelled > 0, "cards scrolled past dropped their requests");
    const built = await page.locator("#cards .card").count();
    assert.ok(requests.finished <= requests.started - requests.cancelled && requests.finished < 3 * built + 60,
      `${requests.finished} images loaded for ${built} cards in the page`);
    await page.close();
  });
});

// ---- Chunks ----------------------------------------------------------------------------------------

// Made-up skins pointing at the sample skin's folder (href, relative to the gallery), every tenth
// with a warning; duplicates of earlier skins where duplicateOf maps a place to the place copied.
function madeUpRecords(count, href, duplicateOf = {}) {
  const sample = report.find((r) => r.name === "sample");
  const sheets = [...sheetsOnDisk("sample")];
  return Array.from({ length: count }, (_, i) => {
    if (i in duplicateOf) {
      return { name: `copy ${i}`, href: `copy%20${i}`, source: `collection/copy ${i}.wsz`, outcome: "duplicate",
        duplicate_of: `made-up ${duplicateOf[i]}`, error: null, warnings: [], files: 0, sheets: [], main_window: false, classic: false };
    }
    const outcome = i % 50 === 7 ? "failed" : i % 97 === 3 ? "not a skin" : "converted";
    return {
      name: `made-up ${i}`, href, source: `collection/made-up ${i}.wsz`, outcome,
      error: outcome === "failed" ? { class: "EArchiveError", message: `Cannot read archive "made-up ${i}.wsz"`, file: `made-up ${i}.wsz` } : null,
      warnings: outcome === "converted" && i % 10 === 0 ? [{ code: "short-pixel-data", file: "gen.bmp", message: `skin ${i} is short` }] : [],
      files: outcome === "converted" ? sample.files : 0, sheets: outcome === "converted" ? sheets : [],
      main_window: outcome === "converted", classic: outcome === "converted",
    };
  });
}

const cardsOf = (records) => records.filter((r) => r.outcome !== "duplicate");

describe("a gallery read chunk by chunk", () => {
  // 3,500 skins in four chunks; a copy in chunk 2 of a skin of chunk 0. The server holds chunk 2's
  // index back until the test lets it go.
  const records = madeUpRecords(3500, segment(folderBytes.get("sample")), { 2500: 5 });
  const data = chunkFiles(records);
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  let page;
  let problems;

  before(async () => {
    const server = http.createServer(async (req, res) => {
      const pathname = new URL(req.url, "http://127.0.0.1").pathname;
      if (pathname === "/assets/gallery-index-2.js") await held;
      if (pathname in data) {
        res.writeHead(200, { "content-type": "text/javascript" }).end(data[pathname]);
        return;
      }
      const bytes = pathBytes(pathname);
      const file = bytes && Buffer.concat([Buffer.from(galleryDir), bytes]);
      if (!file || !fs.statSync(file, { throwIfNoEntry: false })?.isFile()) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { "content-type": contentTypes[path.extname(pathname)] ?? "application/octet-stream" });
      fs.createReadStream(file).pipe(res);
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    servers.push(server);
    ({ page, problems } = await openPage(`http://127.0.0.1:${server.address().port}/index.html`, { waitForData: false }));
  });

  after(async () => {
    release();
    await page?.close();
  });

  test("the first chunks show while the rest is read, and say so", async () => {
    await page.waitForFunction(() => document.querySelectorAll("#cards .card").length > 0);
    await page.waitForFunction(() => document.getElementById("summary").textContent.includes("2,000 skins"));
    assert.equal(await page.textContent("#summary"), `${expectedSummary(records.slice(0, 2000))} Still reading the list…`);
    assert.deepEqual((await readCards(page)).slice(0, 3).map((c) => c.name), ["made-up 0", "made-up 1", "made-up 2"]);
    // A filter set meanwhile: the copy's name matches nothing yet.
    await setFilter(page, "copy 2500", "all");
    assert.equal(await page.locator("#no-match").isVisible(), true);
  });

  test("once read, the list is whole: a copy read late joins its card, which the filter then finds", async () => {
    release();
    await allRead(page);
    assert.deepEqual((await allCards(page)).map((c) => [c.name, c.also]), [["made-up 5", " (also copy 2500)"]]);
    await setFilter(page, "", "all");
    assert.equal(await page.textContent("#summary"), expectedSummary(cardsOf(records), 1));
    const last = cardsOf(records).length - 1;
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await page.locator(`#cards .card[data-index="${last}"]`).waitFor();
    assert.equal((await readCards(page)).find((c) => c.index === last).name, "made-up 3499");
    assert.deepEqual(problems.data.filter((f) => f.startsWith("gallery-index-")), [0, 1, 2, 3].map((n) => `gallery-index-${n}.js`));
    checkNoProblems(problems);
  });
});

// What a batch still running has written (2,500 skins: chunk 2 begun), in an OUTDIR that an
// earlier run of 5,000 skins left its chunks in, over a server and from disk.
describe("a gallery opened while the batch runs, with an earlier run's chunks beside it", () => {
  const written = 2500;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "gallery-running-"));
  // The data, its skins pointing at the sample skin's folder by href.
  const dataOf = (href) => {
    const records = madeUpRecords(5000, href);
    const earlier = madeUpRecords(5000, href).map((r) => ({ ...r, name: `earlier ${r.name}` }));
    return { records, files: { ...chunkFiles(earlier), ...chunkFiles(records, 1000, written), ...searchFiles(records, 1000, written) } };
  };

  after(() => fs.rmSync(dir, { recursive: true, force: true }));

  for (const how of ["server", "disk"]) {
    test(`${how === "server" ? "over a server" : "from disk"}: what is written so far, nothing of the earlier run`, async () => {
      let url;
      let records;
      if (how === "server") {
        let files;
        ({ records, files } = dataOf(segment(folderBytes.get("sample"))));
        url = `${await served(files)}/index.html`;
      } else {
        // A gallery of its own, which reaches the sample skin's folder by a relative path.
        let files;
        ({ records, files } = dataOf(path.relative(dir, path.join(galleryDir, "sample")).split(path.sep).map(encodeURIComponent).join("/")));
        fs.mkdirSync(path.join(dir, "assets"));
        fs.copyFileSync(path.join(galleryDir, "index.html"), path.join(dir, "index.html"));
        for (const shared of ["gallery.js", "gallery.css", "gallery-search.js"]) fs.copyFileSync(path.join(galleryDir, "assets", shared), path.join(dir, "assets", shared));
        for (const [file, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, file), text);
        assert.ok(fs.existsSync(path.join(dir, "assets", "gallery-index-4.js")), "the earlier run's chunks are there");
        url = pathToFileURL(path.join(dir, "index.html")).href;
      }
      const { page, problems } = await openPage(url);
      const shown = cardsOf(records.slice(0, written));
      assert.equal(await page.textContent("#summary"), expectedSummary(shown));
      await setFilter(page, "earlier", "all");
      assert.equal(await page.locator("#no-match").isVisible(), true);
      await setFilter(page, "", "all");
      await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
      await page.locator(`#cards .card[data-index="${shown.length - 1}"]`).waitFor();
      const last = (await readCards(page)).find((c) => c.index === shown.length - 1);
      assert.equal(last.name, shown.at(-1).name);
      const images = await cardImages(page, shown.length - 1);
      assert.ok(images.length > 0 && images.every((i) => i.w > 0), "the last card's images loaded");
      if (how === "server") {
        assert.deepEqual(problems.data.filter((f) => f.startsWith("gallery-index-")), [0, 1, 2].map((n) => `gallery-index-${n}.js`));
      }
      checkNoProblems(problems);
      await page.close();
    });
  }
});

// ---- A skin's texts and its archive --------------------------------------------------------------
// run.sh packs each archive with a readme.txt holding the archive's name, and the markup skin also
// with notes.txt holding "<b>x</b>": the skin's page shows them under the windows as text, each under
// its file name, as skin.json records them; and a converted archive's card and page link to the
// archive in the skin's folder, over a server and from disk.
describe("a skin's texts and archive", () => {
  const skinFolder = (name) => Buffer.concat([Buffer.from(galleryDir + "/"), folderBytes.get(name)]);
  const skinJson = (name) => JSON.parse(fs.readFileSync(Buffer.concat([skinFolder(name), Buffer.from("/skin.json")]), "utf8"));
  const shownTexts = (page) => page.$$eval("#skin-texts-list figure", (figures) => figures.map((f) => ({
    file: f.querySelector("figcaption").textContent, text: f.querySelector("pre").textContent,
    wrap: getComputedStyle(f.querySelector("pre")).whiteSpace, elements: f.querySelector("pre").children.length,
  })));

  test("the page shows the skin's texts as text, under the windows", async () => {
    const base = await served();
    const { page, problems } = await openPage(`${base}/${segment(folderBytes.get(markupName))}/index.html`, { waitForData: false });
    await page.waitForLoadState("load");
    const recorded = skinJson(markupName).texts;
    assert.deepEqual(recorded.map((t) => t.file), ["readme.txt", "notes.txt"]);
    assert.equal(recorded[1].text, "<b>x</b>\nsecond line");
    const shown = await shownTexts(page);
    assert.deepEqual(shown, recorded.map((t) => ({ file: t.file, text: t.text, wrap: "pre-wrap", elements: 0 })));
    assert.equal(await page.locator("#skin-texts-list b, #skin-texts-list img, body img[src='x']").count(), 0);
    // Under the windows, before the pieces.
    const order = await page.evaluate(() => {
      const texts = document.getElementById("skin-texts-list");
      const follows = (a, b) => Boolean(a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING);
      return [follows(document.querySelector(".windows"), texts), follows(texts, document.querySelector("section.sheet"))];
    });
    assert.deepEqual(order, [true, true]);
    checkNoProblems(problems);
    await page.close();
  });

  test("a skin without texts shows none", async () => {
    const base = await served();
    const { page, problems } = await openPage(`${base}/no-video/index.html`, { waitForData: false });
    await page.waitForLoadState("load");
    assert.deepEqual(skinJson("no-video").texts, []);
    assert.equal(await page.locator("#skin-texts-list").count(), 0);
    checkNoProblems(problems);
    await page.close();
  });

  // The archive's bytes behind a link, over the server or from disk.
  async function linkedBytes(page, href) {
    const url = new URL(href, page.url());
    // A file URL's path as bytes: a name that is not UTF-8 is no string.
    if (url.protocol === "file:") return fs.readFileSync(pathBytes(url.pathname));
    const response = await page.request.get(url.href);
    assert.equal(response.status(), 200, url.href);
    return Buffer.from(await response.body());
  }

  for (const where of ["served", "file"]) {
    test(`the card and the page of a converted archive link to it (${where})`, async () => {
      const base = where === "served" ? await served() : null;
      const galleryUrl = base ? `${base}/index.html` : pathToFileURL(path.join(galleryDir, "index.html")).href;
      const { page, problems } = await openPage(galleryUrl);
      const archives = report.filter((r) => r.outcome === "converted" && /\.wsz$/.test(r.source));
      assert.ok(archives.length >= 4, "the collection has converted archives");
      const folders = report.filter((r) => r.outcome === "converted" && !/\.wsz$/.test(r.source));
      for (const r of [...archives, ...folders]) {
        const index = report.indexOf(r);
        await setFilter(page, "", "all");
        const card = page.locator(`#cards .card[data-index="${index}"]`);
        await card.scrollIntoViewIfNeeded();
        const links = await card.locator("a.archive").evaluateAll((as) => as.map((a) => a.href));
        // The input, by the bytes of its name (the report's may have replaced some): the folder's name and ".wsz".
        const input = Buffer.concat([Buffer.from(path.dirname(r.source) + "/"), folderBytes.get(r.name), Buffer.from(".wsz")]);
        const expected = archives.includes(r) ? [fs.readFileSync(input)] : [];
        assert.equal(links.length, expected.length, `${r.name}: card link`);
        for (const href of links) assert.ok((await linkedBytes(page, href)).equals(expected[0]), `${r.name}: card link's bytes`);
      }
      // The page of one, opened from its card, links to the same file.
      const sample = report.find((r) => r.name === "sample");
      await Promise.all([page.waitForURL("**/sample/index.html"), page.click(`#cards .card[data-index="${report.indexOf(sample)}"]`)]);
      await page.waitForLoadState("load");
      const pageLink = await page.locator("nav a.archive-link").evaluate((a) => a.href);
      assert.ok((await linkedBytes(page, pageLink)).equals(fs.readFileSync(sample.source)), "page link's bytes");
      assert.equal(await page.locator("nav a.archive-link").textContent(), "Download sample.wsz");
      checkNoProblems(problems);
      await page.close();
    });
  }
});

// ---- The search by the words of the skins' texts ----------------------------------------------------

// 3,500 made-up skins with texts, in four chunks: each skin a readme of a few common words and a
// season; a few with words of their own, in capitals and with accents, one with markup.
describe("the filter finds skins by the words of their texts, reading only the pieces it needs", () => {
  const count = 3500;
  const records = madeUpRecords(count, segment(folderBytes.get("sample")));
  const seasons = ["spring", "summer", "autumn", "winter"];
  records.forEach((r, i) => {
    r.texts = [{ file: "readme.txt", text: `Skin number ${i}\n   Made with care in ${seasons[i % 4]}.   \n` }];
  });
  records[1234].texts.push({ file: "info.nfo", text: "Dédié à ZÉPHYRINE, la reine des vents\r\n<img src=x onerror=alert(1)> & \"quotes\"\n" });
  records[2987].texts = [{ file: "readme.txt", text: "Les Zephyrines du soir\n" }];
  records[3100].texts[0].text += "the Kestrel theme\n";
  // What the page shows: the cards matching, each with its line.
  const found = (page) => page.$$eval("#cards .card", (cards) => cards.map((c) => [c.querySelector(".name").firstChild.textContent, c.querySelector(".found").textContent]));
  let page;
  let problems;

  before(async () => {
    const base = await served({ ...chunkFiles(records), ...searchFiles(records) });
    ({ page, problems } = await openPage(`${base}/index.html`));
  });

  after(async () => {
    await page?.close();
  });

  // Types query, waits for the texts' words and for the lines of the cards built.
  async function search(query) {
    await setFilter(page, query, "all");
    await page.waitForSelector('#filter-name[aria-busy="false"]');
    await page.waitForFunction(() => [...document.querySelectorAll("#cards .card .found")].every((f) => f.dataset.piece === "" || f.textContent !== ""));
    return found(page);
  }

  test("a word of a text finds its skins whatever its case and accents, the card showing its line", async () => {
    // The last word is a prefix: both words starting with it.
    assert.deepEqual(await search("zéphyr"), [["made-up 1234", "Dédié à ZÉPHYRINE, la reine des vents"], ["made-up 2987", "Les Zephyrines du soir"]]);
    assert.deepEqual(await search("ZEPHYRINES"), [["made-up 2987", "Les Zephyrines du soir"]]);
    // A prefix once it has four letters; three letters are a whole word, and no text has "zep".
    assert.deepEqual(await search("ZÉPH"), [["made-up 1234", "Dédié à ZÉPHYRINE, la reine des vents"], ["made-up 2987", "Les Zephyrines du soir"]]);
    assert.deepEqual(await search("zep"), []);
    assert.deepEqual(await search("les"), [["made-up 2987", "Les Zephyrines du soir"]]);
    // Words before the last are whole words; every word must be found, in the names or the texts.
    assert.deepEqual(await search("zephyrine reine"), [["made-up 1234", "Dédié à ZÉPHYRINE, la reine des vents"]]);
    assert.deepEqual(await search("Made-up 3100 KESTREL"), [["made-up 3100", "the Kestrel theme"]]);
    // A word of a name alone shows no line.
    assert.deepEqual(await search("made-up 2987"), [["made-up 2987", ""]]);
    assert.equal(await page.textContent("#shown-count"), "1 skin shown");
  });

  test("a word no text has finds nothing", async () => {
    assert.deepEqual(await search("zephyrinex"), []);
    assert.equal(await page.locator("#no-match").isVisible(), true);
    assert.deepEqual(await search("winter zephyr"), [], "no skin has both");
  });

  test("a common word finds its many skins", async () => {
    await search("autumn");
    const autumn = cardsOf(records).filter((r, i) => i % 4 === 2).length;
    assert.equal(await page.textContent("#shown-count"), `${plural(autumn, "skin", "skins")} shown`);
    const cards = await found(page);
    assert.deepEqual(cards[0], [records[2].name, "Made with care in autumn."]);
  });

  test("markup in a text's line stays text", async () => {
    assert.deepEqual(await search("onerror"), [["made-up 1234", "<img src=x onerror=alert(1)> & \"quotes\""]]);
    assert.equal(await page.locator('#cards img[src="x"]').count(), 0);
    assert.deepEqual(problems.dialogs, []);
  });

  test("only the buckets of the words typed and the text blocks of the cards shown were read", async () => {
    const typed = ["zéphyr", "ZEPHYRINES", "ZÉPH", "zep", "les", "zephyrine reine", "Made-up 3100 KESTREL", "made-up 2987", "zephyrinex", "winter zephyr", "autumn", "onerror"];
    // Every prefix of each query was typed: fill() sets the whole value at once, so just these.
    const buckets = new Set(typed.flatMap((q) => wordsOf(q)).map(bucketOf));
    const read = problems.data.filter((f) => /^search-[0-9a-f]{3}\.js$/.test(f));
    assert.ok(read.length > 0);
    for (const file of read) assert.ok(buckets.has(parseInt(file.slice(7, 10), 16)), `${file} is the bucket of a word typed`);
    assert.ok(new Set(read).size < 20, `${new Set(read).size} buckets of 1024`);
    const blocks = problems.data.filter((f) => f.startsWith("search-text-")).map((f) => Number(f.match(/\d+/)[0]));
    // The found lines shown: skins 1234, 2987, 3100, and the first autumn cards (the first rows
    // of the list: skins of the first 40 cards at most, one in four).
    const found = [1234, 2987, 3100].map((line) => Math.floor(line / 25));
    assert.deepEqual(found.filter((b) => !blocks.includes(b)), []);
    assert.deepEqual(blocks.filter((b) => !found.includes(b) && b >= 160 / 25), []);
    checkNoProblems(problems);
  });
});

// A chunk read while the batch wrote its last line: the page reads it again and ends with every
// skin; chunk 0, which the page names itself, and a later one.
describe("a chunk read with half a line", () => {
  const records = madeUpRecords(1400, segment(folderBytes.get("sample")));
  const data = { ...chunkFiles(records), ...searchFiles(records) };

  for (const chunk of [0, 1]) {
    test(`chunk ${chunk}: the page reads it again once the line is whole, and shows every skin`, async () => {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), "gallery-half-line-"));
      const name = `gallery-index-${chunk}.js`;
      const whole = data[`/assets/${name}`];
      const half = whole.lastIndexOf("S(") + 30;  // within the chunk's last skin
      fs.mkdirSync(path.join(dir, "assets"));
      fs.copyFileSync(path.join(galleryDir, "index.html"), path.join(dir, "index.html"));
      for (const shared of ["gallery.js", "gallery.css", "gallery-search.js"]) fs.copyFileSync(path.join(galleryDir, "assets", shared), path.join(dir, "assets", shared));
      for (const [file, text] of Object.entries(data)) fs.writeFileSync(path.join(dir, file), text);
      fs.writeFileSync(path.join(dir, "assets", name), whole.slice(0, half));
      // The folder, and the small collection's gallery for the skins' images.
      const server = http.createServer((req, res) => {
        const pathname = new URL(req.url, "http://127.0.0.1").pathname;
        const bytes = pathBytes(pathname);
        const file = [dir, galleryDir].map((root) => bytes && Buffer.concat([Buffer.from(root), bytes]))
          .find((f) => f && fs.statSync(f, { throwIfNoEntry: false })?.isFile());
        if (!file) {
          res.writeHead(404).end();
          return;
        }
        res.writeHead(200, { "content-type": contentTypes[path.extname(pathname)] ?? "application/octet-stream" });
        res.end(fs.readFileSync(file));
      });
      await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
      servers.push(server);
      const page = await context.newPage();
      const errors = [];
      page.on("pageerror", (e) => errors.push(String(e)));
      page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
      const reads = [];
      page.on("requestfinished", (r) => { if (r.url().includes(name)) reads.push(r.url()); });
      const firstRead = page.waitForEvent("requestfinished", (r) => r.url().includes(name));
      await page.goto(`http://127.0.0.1:${server.address().port}/index.html`, { waitUntil: "commit" });
      await firstRead;
      // The rest of the line, and of the chunk, once the page has read the half.
      fs.appendFileSync(path.join(dir, "assets", name), whole.slice(half));
      await allRead(page);
      assert.equal(await page.textContent("#summary"), expectedSummary(cardsOf(records)));
      assert.ok(reads.length >= 2, `${name} read ${reads.length} times`);
      assert.deepEqual(errors, []);
      await page.close();
      fs.rmSync(dir, { recursive: true, force: true });
    });
  }
});
