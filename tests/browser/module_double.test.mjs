// The module's double size, at device pixel ratios 1 and 2: the main window and the equalizer,
// expanded and collapsed, are their normal-size pictures with every pixel a block of
// 2 x 2 x ratio x ratio device pixels (and at normal size on a ratio-2 screen, of ratio x ratio:
// sprites are never smoothed); the windows stacked below move down by the size change; a slider
// drag lands where the doubled geometry says; the shape of a region.txt cuts the doubled window;
// the clutter bar's D button toggles it and tells the page.
//
// Expects MODULE_DIR as module.test.mjs does: skin "two" has a region.txt with slanted edges for
// both windows.

import { after, afterEach, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { launchChromium } from "./chromium.mjs";
import { decodePng } from "./png.mjs";
import { serveFolder } from "./static_server.mjs";

const moduleDir = (() => {
  const dir = process.env.MODULE_DIR;
  if (!dir || !fs.statSync(path.join(dir, "assets", "skin-windows.js"), { throwIfNoEntry: false })?.isFile()) {
    throw new Error("MODULE_DIR must name the batch output that tests/browser/run.sh prepares");
  }
  return path.resolve(dir);
})();

// Skin ?skin in #player, at the page's corner (?double mounts it doubled); its events in
// window.events.
fs.writeFileSync(path.join(moduleDir, "double.html"), `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>double</title><link rel="icon" href="data:,">
<style>body { margin: 0; background: rgb(1, 2, 3); } #player { position: absolute; left: 0; top: 0; }</style></head>
<body>
<div id="player"></div>
<script type="module">
import { mountSkin } from "./assets/skin-windows.js";
const query = new URLSearchParams(location.search);
const skin = await mountSkin(document.querySelector("#player"), query.get("skin") + "/classic/", { doubleSize: query.has("double") });
window.events = [];
for (const name of ["doublesize", "clutter", "volume", "band", "change"]) {
  skin.on(name, (detail) => { if (name !== "change") window.events.push([name, detail ?? null]); else window.changes = (window.changes ?? 0) + 1; });
}
window.skin = skin;
</script>
</body></html>
`);

let browsers;
let server;
before(async () => {
  browsers = { 1: await launchChromium("module-double-1-"), 2: await launchChromium("module-double-2-", { deviceScaleFactor: 2 }) };
  server = await serveFolder(moduleDir);
});
after(async () => {
  for (const b of Object.values(browsers ?? {})) await b.close();
  server?.server.close();
});
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function until(check, what, tries = 100) {
  for (let i = 0; i < tries; ++i) {
    if (await check()) return;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

const openPages = new Set();
afterEach(async () => {
  for (const page of openPages) await page.close();
  openPages.clear();
});

async function openSkin(skin, { ratio = 1, double = false, init = null } = {}) {
  const page = await browsers[ratio].context.newPage();
  openPages.add(page);
  if (init) await page.addInitScript(init);
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  await page.goto(`${server.base}/double.html?skin=${skin}${double ? "&double" : ""}`, { waitUntil: "load" });
  await page.waitForFunction(() => window.skin);
  return { page, errors };
}

// The four windows: which one, and the state that shows it.
const views = [
  ["main", { mainShaded: false }], ["main", { mainShaded: true }],
  ["equalizer", { eqShaded: false }], ["equalizer", { eqShaded: true }],
];
// A screenshot of the window, in device pixels.
const shot = async (page, win, changes) => {
  await page.evaluate((c) => window.skin.set(c), changes);
  const clip = await page.locator(`#player [data-skin-window=${win}]`).boundingBox();
  return decodePng(await page.screenshot({ clip, scale: "device" }));
};

const words = (data) => new Uint32Array(data.buffer.slice(data.byteOffset, data.byteOffset + data.length));

// How many pixels of `shot` differ from `picture` with every pixel a k x k block, outside `skip`
// ([left, top, width, height] in shot pixels, or null).
function differingBlocks(shot, picture, k, skip) {
  assert.deepEqual([shot.width, shot.height], [picture.width * k, picture.height * k], "size");
  const got = words(shot.data);
  const want = words(picture.data);
  const [sx, sy, sw, sh] = skip ?? [0, 0, 0, 0];
  let n = 0;
  for (let y = 0; y < shot.height; ++y) {
    const row = Math.floor(y / k) * picture.width;
    for (let x = 0; x < shot.width; ++x) {
      if (x >= sx && x < sx + sw && y >= sy && y < sy + sh) continue;
      n += got[y * shot.width + x] !== want[row + Math.floor(x / k)];
    }
  }
  return n;
}
// The D button (10, 47, 8 x 8) shows pressed while double size is on.
const dButton = [10, 47, 8, 8];

for (const skin of ["one", "two"]) {
  test(`skin ${skin}: doubled, and at device pixel ratio 2, each window is its normal-size picture in crisp blocks`, async () => {
    const { page: normal, errors } = await openSkin(skin);
    const pictures = [];
    for (const [win, changes] of views) pictures.push(await shot(normal, win, changes));
    const { page: ratio2, errors: more } = await openSkin(skin, { ratio: 2 });
    errors.push(...more);
    for (const [page, ratio, double] of [[normal, 1, true], [ratio2, 2, false], [ratio2, 2, true]]) {
      await page.evaluate((doubleSize) => window.skin.set({ doubleSize }), double);
      const k = ratio * (double ? 2 : 1);
      for (const [i, [win, changes]] of views.entries()) {
        const skip = double && win === "main" && !changes.mainShaded ? dButton.map((v) => v * k) : null;
        assert.equal(differingBlocks(await shot(page, win, changes), pictures[i], k, skip), 0,
          `${win} ${JSON.stringify(changes)} at ratio ${ratio}${double ? ", doubled" : ""}: ${k} x ${k} blocks`);
      }
    }
    assert.deepEqual(errors, []);
  });
}

test("doubled, the windows take twice their room: the equalizer below the main window moves down by the change", async () => {
  const { page, errors } = await openSkin("one", { double: true });
  const boxes = () => page.evaluate(() => ["main", "equalizer"].map((w) => {
    const r = document.querySelector(`[data-skin-window=${w}]`).getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  }));
  assert.deepEqual(await boxes(), [[0, 0, 550, 232], [0, 232, 550, 232]]);
  await page.evaluate(() => window.skin.set({ mainShaded: true }));
  assert.deepEqual(await boxes(), [[0, 0, 550, 28], [0, 28, 550, 232]]);
  await page.evaluate(() => window.skin.set({ mainShaded: false, doubleSize: false }));
  assert.deepEqual(await boxes(), [[0, 0, 275, 116], [0, 116, 275, 116]]);
  assert.equal(await page.evaluate(() => window.skin.state.doubleSize), false);
  assert.deepEqual(errors, []);
});

test("doubled, a slider drag lands where the doubled geometry says", async () => {
  const { page, errors } = await openSkin("one", { double: true });
  const main = await page.locator("[data-skin-window=main]").boundingBox();
  const eq = await page.locator("[data-skin-window=equalizer]").boundingBox();
  // Volume: the thumb (14 wide) is held by its centre, at window x 107 + 7 + p for p = 0..51.
  await page.mouse.move(main.x + 2 * (107 + 7 + 51), main.y + 2 * 63);
  await page.mouse.down();
  for (const [p, volume] of [[51, 100], [34, 67], [17, 33], [0, 0], [-20, 0], [80, 100]]) {
    await page.mouse.move(main.x + 2 * (107 + 7 + p), main.y + 2 * 63);
    assert.equal(await page.evaluate(() => window.skin.state.volume), volume, `volume at p = ${p}`);
  }
  await page.mouse.up();
  // Band 3 (track at 78 + 18 * 3): the thumb (11 high) from window y 38 + 5.5 + q for q = 0..51.
  const x = eq.x + 2 * (78 + 18 * 3 + 7);
  await page.mouse.move(x, eq.y + 2 * (38 + 5.5 + 51));
  await page.mouse.down();
  for (const [q, value] of [[51, 0], [17, 67], [0, 100]]) {
    await page.mouse.move(x, eq.y + 2 * (38 + 5.5 + q));
    assert.equal(await page.evaluate(() => window.skin.state.bands[3]), value, `band 3 at q = ${q}`);
  }
  await page.mouse.up();
  assert.deepEqual(errors, []);
});

test("doubled, a title dragged 20 screen pixels to the left moves on two cells of 5 window pixels", async () => {
  const { page, errors } = await openSkin("one", { double: true });
  await page.evaluate(() => window.skin.set({ title: "A title long enough to scroll by", duration: 187 }));
  const text = "1. A title long enough to scroll by (3:07)";
  const strip = [...`${text}  ***  ${text}`];
  const cell = (ch) => `skin_text_${{ " ": "space", ".": "period", "(": "lparen", ")": "rparen", ":": "colon", "*": "star" }[ch] ?? ch.toLowerCase()}`;
  const offset = async () => {
    const cells = await page.$$eval('[data-element="main_title_text"] > *', (els) => els.map((e) => e.className));
    for (let k = 0; k < text.length + 7; ++k) if (strip.slice(k, k + 31).map(cell).join() === cells.join()) return k;
    return -1;
  };
  const box = await page.locator('[data-element="main_title_text"]').boundingBox();
  await page.mouse.move(box.x + 200, box.y + 6);
  // Held, the text stands still but for the drag.
  await page.mouse.down();
  const at = await offset();
  assert.ok(at >= 0);
  await page.mouse.move(box.x + 180, box.y + 6, { steps: 2 });
  assert.equal(await offset(), (at + 2) % (text.length + 7));
  await page.mouse.up();
  assert.deepEqual(errors, []);
});

test("doubled, region.txt's shape cuts the window in the doubled geometry", async () => {
  const { page, errors } = await openSkin("two", { double: true });
  // Skin two's main window: a corner cut from (275, 100) to (250, 116).
  const hit = (x, y) => page.evaluate(([px, py]) => document.elementFromPoint(px, py)?.closest("[data-skin-window]")?.dataset.skinWindow ?? null, [x, y]);
  assert.equal(await hit(2 * 274, 2 * 115), null, "cut away");
  assert.equal(await hit(2 * 240, 2 * 115), "main", "kept");
  assert.equal(await hit(2 * 274, 2 * 90), "main", "kept above the cut");
  assert.deepEqual(errors, []);
});

test("the clutter bar's D button toggles double size, shows pressed while on, and tells the page", async () => {
  const { page, errors } = await openSkin("one");
  const clickD = async () => {
    const box = await page.locator('[data-element="main_clutter_d"]').boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  };
  const dSprite = () => page.$eval('[data-element="main_clutter_d"]', (el) => [...el.classList].find((c) => c.startsWith("skin_") && !c.startsWith("skin_at_")) ?? null);
  assert.equal(await dSprite(), null);
  await page.evaluate(() => { window.changes = 0; });
  await clickD();
  assert.deepEqual(await page.evaluate(() => [window.events, window.skin.state.doubleSize, window.changes > 0]),
    [[["doublesize", true]], true, true]);
  assert.equal(await dSprite(), "skin_titlebar_clutter_d_pressed");
  assert.deepEqual(await page.locator("[data-skin-window=main]").boundingBox(), { x: 0, y: 0, width: 550, height: 232 });
  // While held, the title says what a release does.
  const box = await page.locator('[data-element="main_clutter_d"]').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  const title = await page.$$eval('[data-element="main_title_text"] > *', (els) => els.slice(0, 7).map((e) => e.className.replace("skin_text_", "")));
  assert.deepEqual(title, ["d", "i", "s", "a", "b", "l", "e"]);
  await page.mouse.up();
  assert.deepEqual(await page.evaluate(() => [window.events, window.skin.state.doubleSize]),
    [[["doublesize", true], ["doublesize", false]], false]);
  assert.equal(await dSprite(), null);
  assert.deepEqual(errors, []);
});

// Every analyser hands out loud noise (a fixed sequence): the high bars reach the top.
const loudNoise = () => {
  let seed = 1;
  const noise = Uint8Array.from({ length: 1024 }, () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % 2 ? 255 : 0;
  });
  AnalyserNode.prototype.getByteTimeDomainData = function (array) { array.set(noise); };
};

test("doubled, the visualizer's full bars reach higher, in more colours; collapsed it draws at screen resolution", async () => {
  const { page, errors } = await openSkin("two", { init: loudNoise });
  // viscolor.txt of skin two: colour i is (10 i, 240 - 10 i, 5 i).
  const css = fs.readFileSync(path.join(moduleDir, "two", "classic", "classic.css"), "utf8");
  const colourIndex = new Map([...css.matchAll(/--skin-vis-(\d+): #([0-9A-F]{6});/g)].map((m) => [parseInt(m[2], 16), Number(m[1])]));
  assert.equal(colourIndex.size, 24);
  // An element attached and told it plays (page.evaluate counts as a gesture): the graph is made.
  await page.evaluate(() => {
    const media = document.body.appendChild(document.createElement("audio"));
    window.skin.attach(media);
    media.dispatchEvent(new Event("play"));
  });
  // The canvas's size and the colour index of each row of each bar's first column, from the top
  // (null where nothing is drawn).
  const bars = (shaded) => page.evaluate(([which, index]) => {
    const canvas = document.querySelectorAll("#player canvas")[which];
    const { width, height } = canvas;
    const data = canvas.getContext("2d").getImageData(0, 0, width, height).data;
    const at = (x, y) => (data[(y * width + x) * 4 + 3] ? index[(data[(y * width + x) * 4] << 16) | (data[(y * width + x) * 4 + 1] << 8) | data[(y * width + x) * 4 + 2]] ?? -1 : null);
    return [width, height, Array.from({ length: 19 }, (_, k) => Array.from({ length: height }, (_, y) => at(4 * k, y)))];
  }, [shaded ? 1 : 0, Object.fromEntries(colourIndex)]);
  const expectations = [
    // [double, collapsed, canvas size, a full bar's rows from the top]
    [false, false, [76, 16], [23, ...Array.from({ length: 13 }, (_, i) => 3 + i)]],
    [true, false, [76, 16], [23, ...Array.from({ length: 15 }, (_, i) => 3 + i)]],
    [true, true, [152, 10], [4, 5, 7, 8, 10, 11, 13, 14, 16, 17]],
  ];
  for (const [doubleSize, mainShaded, size, rows] of expectations) {
    await page.evaluate((changes) => window.skin.set(changes), { doubleSize, mainShaded });
    const what = `${doubleSize ? "doubled" : "normal size"}${mainShaded ? ", collapsed" : ""}`;
    // The tallest bar (cells in neither background colour, c0 and c1) once it has grown.
    const drawn = (column) => column.filter((c) => c !== null && c !== 0 && c !== 1).length;
    let seen;
    await until(async () => {
      seen = await bars(mainShaded);
      return seen[2].some((column) => drawn(column) === rows.length);
    }, `a full bar, ${what}`);
    assert.deepEqual(seen.slice(0, 2), size, `canvas size, ${what}`);
    const tallest = seen[2].reduce((a, b) => (drawn(b) > drawn(a) ? b : a));
    assert.deepEqual(tallest.slice(-rows.length), rows, what);
    assert.ok(tallest.slice(0, -rows.length).every((c) => c === 0 || c === 1), `background above, ${what}`);
  }
  assert.deepEqual(errors, []);
});
