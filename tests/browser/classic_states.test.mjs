// The live windows' states that classic.test.mjs does not reach, checked through the DOM (the
// sprite class each element shows) and the pixels of element screenshots, against the facts of
// tests/data/classic_facts/ (written from the format's description, not from the page):
// - the collapsed equalizer's volume and balance thumbs and the collapsed seek thumb switch
//   pieces at the values the facts give, at every value; the balance track's frame at every b;
// - the collapsed main window's collapse button shows its sprite only while the window is
//   focused; without eq_ex.bmp, the equalizer's collapse button held shows eqmain.bmp's 254,152;
// - the title spells the first 31 characters of the name, as window-main.png does; every letter
//   of U+00C0..U+017F folds as the facts say; Z, ', å ä ö and both ends of the range spell the
//   same cells on the page as in the picture;
// - with numbers.bmp and nums_ex.bmp both there, the time's digits come from nums_ex.bmp.
//
// Expects STATES_DIR with the folders run.sh prepares: no-eq-ex, the long name and the edge name.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { launchChromium } from "./chromium.mjs";
import { decodePng, differences, hex, pixel } from "./png.mjs";
import { serveFolder } from "./static_server.mjs";

const longName = "the-name-of-this-skin-runs-past-thirty-one-cells";
const edgeName = "Zz'åäöÅÄÖ-Àſž-Çĉÿ";

const statesRoot = (() => {
  const dir = process.env.STATES_DIR;
  if (!dir || !fs.statSync(path.join(dir, longName, "classic", "classic.css"), { throwIfNoEntry: false })?.isFile()) {
    throw new Error("STATES_DIR must name the folder of skins that tests/browser/run.sh prepares");
  }
  return path.resolve(dir);
})();
const skinDir = (name) => path.join(statesRoot, name);

// ---- The facts ---------------------------------------------------------------------------------

const factsDir = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "data", "classic_facts");
function readFacts(file) {
  return fs.readFileSync(path.join(factsDir, file), "utf8").split("\n")
    .filter((line) => line && !line.startsWith("#")).map((line) => line.split("\t"));
}
// series -> [[name, low, high], ...]
function ranges(file) {
  const out = {};
  for (const [series, name, low, high] of readFacts(file)) (out[series] ??= []).push([name, Number(low), Number(high)]);
  return out;
}
const variants = ranges("thumb_variants.tsv");
const frames = ranges("frame_ranges.tsv");
const pick = (list, value) => {
  const found = list.find(([, low, high]) => value >= low && value <= high);
  assert.ok(found, `a range holds ${value}`);
  return found[0];
};
// Character -> title cell: the cells of text.bmp (an upper-case ASCII letter shows the lower-case
// one's cell), and the folding of U+00C0..U+017F.
const cellOf = new Map();
for (const [code, row, column, name] of readFacts("text_cells.tsv")) {
  const ch = String.fromCodePoint(parseInt(code, 16));
  if (name !== "alias") cellOf.set(ch, name);
  else cellOf.set(ch, readFacts("text_cells.tsv").find(([, r, c, n]) => r === row && c === column && n !== "alias")[3]);
}
for (const ch of "abcdefghijklmnopqrstuvwxyz") cellOf.set(ch.toUpperCase(), cellOf.get(ch));
const folding = readFacts("latin_folding.tsv").map(([code, cell]) => [String.fromCodePoint(parseInt(code, 16)), `text_${cell}`]);
for (const [ch, cell] of folding) cellOf.set(ch, cell);
const titleCells = (name) => {
  const cells = Array.from(name).slice(0, 31).map((ch) => cellOf.get(ch) ?? "text_space");
  return cells.concat(Array(31 - cells.length).fill("text_space"));
};

// ---- Pictures ----------------------------------------------------------------------------------

const pngCache = new Map();
function readPng(file) {
  if (!pngCache.has(file)) pngCache.set(file, decodePng(fs.readFileSync(file)));
  return pngCache.get(file);
}

// The w x h pixels of the screenshot at (x, y) against those of a sheet's PNG at (sx, sy).
function checkArea(image, x, y, sheet, sx, sy, w, h, label) {
  for (let j = 0; j < h; ++j) {
    for (let i = 0; i < w; ++i) {
      assert.equal(hex(pixel(image, x + i, y + j)), hex(pixel(sheet, sx + i, sy + j)), `${label}: pixel (${i},${j})`);
    }
  }
}

// ---- Browsing ----------------------------------------------------------------------------------

let browser;
let server;
before(async () => {
  browser = await launchChromium("classic-states-profile-");
  server = await serveFolder(statesRoot);
});
after(async () => {
  await browser?.close();
  server?.server.close();
});

const fileUrl = (name) => pathToFileURL(path.join(skinDir(name), "index.html")).href;
const windowIds = { main: "#main-window", equalizer: "#equalizer-window" };

async function openPage(url) {
  const page = await browser.context.newPage();
  const problems = [];
  page.on("requestfailed", (r) => problems.push(`${r.url()} ${r.failure()?.errorText}`));
  page.on("response", (r) => { if (r.status() >= 400) problems.push(`${r.url()} ${r.status()}`); });
  page.on("console", (m) => { if (m.type() === "error") problems.push(m.text()); });
  page.on("pageerror", (e) => problems.push(String(e)));
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => document.documentElement.dataset.classicWindows === "ready");
  await page.addStyleTag({ content: "#classic-windows { position: fixed; left: 0; top: 0; z-index: 1; background: rgb(1, 2, 3); }" });
  await page.evaluate(() => document.fonts.ready);
  return { page, problems };
}

const shot = async (page, win) => decodePng(await page.locator(windowIds[win]).screenshot());

// What elements show: their sprite (the class other than their place) and left edge in their window.
function readElements(page, names) {
  return page.evaluate((list) => Object.fromEntries(list.map((name) => {
    const el = document.querySelector(`[data-element="${name}"]`);
    const win = el.closest("#main-window, #equalizer-window").getBoundingClientRect();
    const sprites = [...el.classList].filter((c) => c.startsWith("skin_") && !c.startsWith("skin_at_"));
    return [name, { sprite: sprites.length ? sprites.map((c) => c.slice(5)).join(" ") : null, x: el.getBoundingClientRect().left - win.left }];
  })), names);
}
const spriteOf = async (page, name) => (await readElements(page, [name]))[name].sprite;

async function windowPoint(page, win, x, y) {
  const box = await page.locator(windowIds[win]).boundingBox();
  return { x: box.x + x, y: box.y + y };
}
async function click(page, win, x, y) {
  const at = await windowPoint(page, win, x, y);
  await page.mouse.click(at.x, at.y);
}

// Presses a thumb at its centre and moves the pointer along x through the window positions given,
// calling check(i) at each; releases at the end.
async function sweep(page, win, thumb, positions, check) {
  const el = page.locator(`[data-element="${thumb}"]`);
  const box = await el.boundingBox();
  const origin = await windowPoint(page, win, 0, 0);
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  for (let i = 0; i < positions.length; ++i) {
    await page.mouse.move(origin.x + positions[i], box.y + box.height / 2);
    await check(i);
  }
  await page.mouse.up();
}

const roundHalfUp = (a, b) => Math.floor((2 * a + b) / (2 * b));
const values = (low, high) => Array.from({ length: high - low + 1 }, (_, i) => low + i);

// ---- The collapsed windows' thumbs and the balance frames ---------------------------------------

describe("the collapsed windows' thumbs at every value", () => {
  let page;
  let problems;
  before(async () => {
    ({ page, problems } = await openPage(fileUrl(longName)));
    await click(page, "equalizer", 258, 7);  // the equalizer's collapse button
    assert.equal(await page.locator(windowIds.equalizer).evaluate((w) => w.offsetHeight), 14);
  });
  after(async () => {
    await page?.close();
  });

  // The collapsed volume slider: 94 px of travel for v 0..100, the 3-px thumb centred on the
  // pointer. Each v at its own place: the thumb's piece by the facts' ranges, its left edge at
  // 61 + round(94 v / 100), the main window's volume track at the facts' frame.
  test("the collapsed equalizer's volume thumb switches at v 25 and 75", async () => {
    const vs = values(0, 100);
    await sweep(page, "equalizer", "equalizer_shaded_volume_thumb", vs.map((v) => 62.5 + (94 * v) / 100), async (i) => {
      const v = vs[i];
      const got = await readElements(page, ["equalizer_shaded_volume_thumb", "main_volume"]);
      assert.deepEqual([got.equalizer_shaded_volume_thumb.sprite, got.equalizer_shaded_volume_thumb.x, got.main_volume.sprite],
        [pick(variants.eq_shade_volume, v), 61 + roundHalfUp(94 * v, 100), `volume_bg_${pick(frames.volume, v)}`], `v ${v}`);
    });
  });

  // The collapsed balance slider: 40 px of travel for b -100..100. The main window's balance
  // track shows floor(27 |b| / 100) by the facts' ranges at every b (±37: frame 9).
  test("the collapsed equalizer's balance thumb switches at b -50 and 50; the balance frame at every b", async () => {
    const bs = values(-100, 100);
    await sweep(page, "equalizer", "equalizer_shaded_balance_thumb", bs.map((b) => 165.5 + (40 * (b + 100)) / 200), async (i) => {
      const b = bs[i];
      const got = await readElements(page, ["equalizer_shaded_balance_thumb", "main_balance", "main_balance_thumb"]);
      assert.deepEqual([got.equalizer_shaded_balance_thumb.sprite, got.equalizer_shaded_balance_thumb.x, got.main_balance.sprite,
        got.main_balance_thumb.x],
      [pick(variants.eq_shade_balance, b), 164 + roundHalfUp(40 * (b + 100), 200), `balance_bg_${pick(frames.balance, Math.abs(b))}`,
        177 + roundHalfUp(24 * (b + 100), 200)], `b ${b}`);
    });
    assert.equal(pick(frames.balance, 37), "9");
  });

  // The collapsed main window while playing: the seek thumb's piece at every p (14 px of travel),
  // its left edge telling which p the page took. The time stays while the thumb is dragged and
  // jumps on the release: 3 s per percent of the page's 300 s track.
  test("the collapsed seek thumb is left up to and including p 33", async () => {
    await click(page, "main", 50, 97);  // play
    assert.equal(await spriteOf(page, "main_play_state"), "playpaus_play");
    await click(page, "main", 258, 7);  // collapse
    const timeNames = ["main_shaded_time_1", "main_shaded_time_2", "main_shaded_time_3", "main_shaded_time_4"];
    const timeOf = async () => Object.values(await readElements(page, timeNames)).map((e) => e.sprite);
    const digitsOf = (seconds) =>
      [Math.floor(seconds / 600), Math.floor(seconds / 60) % 10, Math.floor((seconds % 60) / 10), seconds % 10].map((d) => `text_${d}`);
    assert.deepEqual(await timeOf(), digitsOf(0), "before the drag");
    const ps = values(0, 100);
    await sweep(page, "main", "main_shaded_seek_thumb", ps.map((p) => 227.5 + (14 * p) / 100), async (i) => {
      const p = ps[i];
      const names = ["main_shaded_seek_thumb", ...timeNames];
      const got = await readElements(page, names);
      assert.deepEqual(names.map((n) => got[n].sprite), [pick(variants.main_shade_seek, p), ...digitsOf(0)], `p ${p}`);
      assert.equal(got.main_shaded_seek_thumb.x, 226 + roundHalfUp(14 * p, 100), `p ${p} thumb`);
    });
    // Released at p 100: the end of the track.
    for (let i = 0; i < 100 && (await timeOf()).join() !== digitsOf(300).join(); ++i) await page.waitForTimeout(20);
    assert.deepEqual(await timeOf(), digitsOf(300), "after the release at p 100");
    await click(page, "main", 258, 7);  // expand
    await click(page, "main", 96, 97);  // stop
  });

  test("no request failed, no console error", () => {
    assert.deepEqual(problems, []);
  });
});

// ---- The collapse buttons ----------------------------------------------------------------------

test("the collapsed main window shows its collapse button's sprite only while focused", async () => {
  const { page, problems } = await openPage(fileUrl(longName));
  const dir = skinDir(longName);
  const titlebar = readPng(path.join(dir, "classic", "titlebar.png"));
  await click(page, "main", 258, 7);
  assert.equal(await page.locator(windowIds.main).evaluate((w) => w.offsetHeight), 14);
  // Focused: titlebar.bmp's unshade piece (0,27) at 254,3; the strip is the active one (27,29).
  assert.equal(await spriteOf(page, "main_shaded_shade"), "titlebar_unshade");
  checkArea(await shot(page, "main"), 254, 3, titlebar, 0, 27, 9, 9, "focused");
  // The equalizer focused: the inactive strip (27,42) shows there, no button of its own.
  await click(page, "equalizer", 150, 60);
  assert.equal(await spriteOf(page, "main_shaded_shade"), null);
  checkArea(await shot(page, "main"), 254, 3, titlebar, 27 + 254, 42 + 3, 9, 9, "unfocused");
  await click(page, "main", 60, 7);
  assert.equal(await spriteOf(page, "main_shaded_shade"), "titlebar_unshade");
  assert.deepEqual(problems, []);
  await page.close();
});

test("without eq_ex.bmp the equalizer's collapse button held shows eqmain.bmp's piece at 254,152", async () => {
  const dir = skinDir("no-eq-ex");
  assert.equal(fs.existsSync(path.join(dir, "classic", "eq_ex.png")), false);
  const { page, problems } = await openPage(fileUrl("no-eq-ex"));
  const at = await windowPoint(page, "equalizer", 258, 7);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  assert.equal(await spriteOf(page, "equalizer_shade"), "eqmain_shade_pressed_fallback");
  checkArea(await shot(page, "equalizer"), 254, 3, readPng(path.join(dir, "classic", "eqmain.png")), 254, 152, 9, 9, "held");
  await page.mouse.up();
  assert.deepEqual(problems, []);
  await page.close();
});

// ---- The title and the time --------------------------------------------------------------------

for (const name of [longName, edgeName]) {
  test(`the title spells ${JSON.stringify(name)} as the facts and window-main.png do`, async () => {
    const { page, problems } = await openPage(fileUrl(name));
    const cells = await page.$$eval('[data-element="main_title_text"] > *', (els) => els.map((e) => e.className));
    assert.deepEqual(cells, titleCells(name).map((c) => `skin_${c}`));
    assert.equal(differences(await shot(page, "main"), readPng(path.join(skinDir(name), "classic", "window-main.png"))), "",
      "main window against window-main.png");
    assert.deepEqual(problems, []);
    await page.close();
  });
}

// Every character of U+00C0..U+017F, 31 at a time. The page hands the skin's name to the module
// (mountSkin's title), which folds it: each chunk is mounted as a title on one page loaded over the
// loopback server, through the page's own script.
test("every letter of U+00C0..U+017F folds as the facts say on the page", async () => {
  const { page, problems } = await openPage(`${server.base}/${encodeURIComponent(longName)}/index.html`);
  for (let start = 0; start < folding.length; start += 31) {
    const chunk = folding.slice(start, start + 31);
    const name = chunk.map(([ch]) => ch).join("");
    const cells = await page.evaluate(async (title) => {
      const box = document.body.appendChild(document.createElement("div"));
      const skin = await SkinWindows.mountSkin(box, "classic/", { title });
      const shown = [...skin.mainWindow.querySelectorAll('[data-element="main_title_text"] > *')].map((e) => e.className);
      skin.destroy();
      box.remove();
      return shown;
    }, name);
    const want = chunk.map(([, cell]) => `skin_${cell}`);
    assert.deepEqual(cells.slice(0, chunk.length), want, `U+${chunk[0][0].codePointAt(0).toString(16)} on`);
  }
  assert.deepEqual(problems, []);
  await page.close();
});

test("with numbers.bmp and nums_ex.bmp both there, the time's digits come from nums_ex.bmp", async () => {
  const dir = skinDir(longName);
  assert.ok(fs.existsSync(path.join(dir, "classic", "numbers.png")) && fs.existsSync(path.join(dir, "classic", "nums_ex.png")));
  const { page, problems } = await openPage(fileUrl(longName));
  await click(page, "main", 50, 97);  // play
  // Seek to the middle of the bar: p 50, 150 s, 02:30.
  const thumb = page.locator('[data-element="main_seek_thumb"]');
  const box = await thumb.boundingBox();
  const origin = await windowPoint(page, "main", 0, 0);
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(origin.x + 16 + 14.5 + 219 / 2, box.y + box.height / 2);
  await page.mouse.up();
  const names = ["main_time_1", "main_time_2", "main_time_3", "main_time_4"];
  const got = await readElements(page, names);
  assert.deepEqual(names.map((n) => got[n].sprite), ["nums_ex_0", "nums_ex_2", "nums_ex_3", "nums_ex_0"]);
  const image = await shot(page, "main");
  const numsEx = readPng(path.join(dir, "classic", "nums_ex.png"));
  [[48, 0], [60, 2], [78, 3], [90, 0]].forEach(([x, d]) => checkArea(image, x, 26, numsEx, 9 * d, 0, 9, 13, `digit ${d} at ${x}`));
  assert.deepEqual(problems, []);
  await page.close();
});
