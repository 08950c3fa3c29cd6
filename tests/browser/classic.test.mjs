// The main window and the equalizer of the preview page, built from classic/ by preview.js, in
// headless Chromium at device scale 1. Checks, against the converter's own pictures and sheets:
// - the default state: an element screenshot of #main-window equals classic/window-main.png pixel
//   for pixel, and #equalizer-window equals window-equalizer.png, for the sample skin and for a
//   copy whose sheets are smaller and larger than usual, from disk and over a loopback server;
// - each interaction: buttons show their pressed sprites while held, the toggles switch, the
//   sliders drag with the frame rules and thumb offsets, a click focuses a window (title bars
//   switch), the collapse buttons show the collapsed windows;
// - the clip of region.txt: pixels outside its polygons show the page behind the window;
// - a skin placed without classic/: no window, no request for classic/.
// No request may fail and no console error be logged.
//
// - windows cut by region.txt: equal to their pictures, shape included, over two page backgrounds;
// Expects CLASSIC_DIR with the folders run.sh prepares: sample, odd-sizes, region, region-slanted,
// absent.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { launchChromium } from "./chromium.mjs";
import { decodePng, differences, hex, pixel } from "./png.mjs";
import { serveFolder } from "./static_server.mjs";

const classicRoot = (() => {
  const dir = process.env.CLASSIC_DIR;
  if (!dir || !fs.statSync(path.join(dir, "sample", "classic", "classic.css"), { throwIfNoEntry: false })?.isFile()) {
    throw new Error("CLASSIC_DIR must name the folder of classic skins that tests/browser/run.sh prepares");
  }
  return path.resolve(dir);
})();
const skinDir = (name) => path.join(classicRoot, name);

// ---- What the converter wrote ------------------------------------------------------------------

// Sprite name -> its sheet file and rectangle, from the rules of classic.css.
function readSprites(dir) {
  const sprites = new Map();
  const css = fs.readFileSync(path.join(dir, "classic", "classic.css"), "utf8");
  const px = (v) => Number(v.replace(/px$/, ""));
  for (const m of css.matchAll(/^\.skin_(\w+) \{ background: url\("([\w-]+\.png)"\) (-?\d+(?:px)?) (-?\d+(?:px)?) no-repeat; width: (\d+(?:px)?); height: (\d+(?:px)?); \}$/gm)) {
    sprites.set(m[1], { file: m[2], x: -px(m[3]), y: -px(m[4]), w: px(m[5]), h: px(m[6]) });
  }
  return sprites;
}

const pngCache = new Map();
function readPng(file) {
  if (!pngCache.has(file)) pngCache.set(file, decodePng(fs.readFileSync(file)));
  return pngCache.get(file);
}

// ---- Browsing ----------------------------------------------------------------------------------

let browser;
let server;
before(async () => {
  browser = await launchChromium("classic-profile-");
  server = await serveFolder(classicRoot);
});
after(async () => {
  await browser?.close();
  server?.server.close();
});

const fileUrl = (name) => pathToFileURL(path.join(skinDir(name), "index.html")).href;
const httpUrl = (name) => `${server.base}/${name}/index.html`;

// A page that notes failed requests, console errors and every URL asked for.
async function openPage(url, { ready = true } = {}) {
  const page = await browser.context.newPage();
  const problems = { failed: [], errors: [], requests: [] };
  page.on("request", (r) => problems.requests.push(r.url()));
  page.on("requestfailed", (r) => problems.failed.push(`${r.url()} ${r.failure()?.errorText}`));
  page.on("response", (r) => { if (r.status() >= 400) problems.failed.push(`${r.url()} ${r.status()}`); });
  page.on("console", (m) => { if (m.type() === "error") problems.errors.push(`${m.text()} ${m.location().url}`); });
  page.on("pageerror", (e) => problems.errors.push(String(e)));
  await page.goto(url, { waitUntil: "load" });
  if (ready) {
    await page.waitForFunction(() => document.documentElement.dataset.classicWindows === "ready");
    // The windows at whole pixels whatever the text above them measures, so that an element
    // screenshot is the window's own pixels.
    await page.addStyleTag({ content: `#classic-windows { position: fixed; left: 0; top: 0; z-index: 1; background: ${behind}; }` });
    await page.evaluate(() => document.fonts.ready);
  }
  return { page, problems };
}

function checkNoProblems(problems) {
  assert.deepEqual(problems.failed, [], "no request failed");
  assert.deepEqual(problems.errors, [], "no console error");
}

// What shows where a window is clipped away: the test's own colour behind the windows.
const behind = "rgb(1, 2, 3)";
const behindPixel = 0x010203ff;

const windowIds = { main: "#main-window", equalizer: "#equalizer-window" };
const windowOf = (element) => (element.startsWith("main_") ? "main" : "equalizer");

async function shot(page, win) {
  return decodePng(await page.locator(windowIds[win]).screenshot());
}

// What an element shows: its sprite (the class other than its place) and its box in its window.
function readElement(page, name) {
  return page.$eval(`[data-element="${name}"]`, (el) => {
    const win = el.closest("#main-window, #equalizer-window").getBoundingClientRect();
    const box = el.getBoundingClientRect();
    const sprites = [...el.classList].filter((c) => c.startsWith("skin_") && !c.startsWith("skin_at_"));
    return { sprite: sprites.length ? sprites.map((c) => c.slice(5)).join(" ") : null,
      x: box.left - win.left, y: box.top - win.top, w: box.width, h: box.height, visible: el.checkVisibility() };
  }, name);
}

async function spritesOf(page, names) {
  const out = {};
  for (const name of names) out[name] = (await readElement(page, name)).sprite;
  return out;
}

// The sprite's pixels, where its sheet has them, at the element's box in the window's screenshot;
// keep(i, j) leaves out the sprite's pixels that something else covers.
async function checkSpritePixels(page, image, sprites, dir, name, sprite, keep = () => true) {
  const box = await readElement(page, name);
  // Sprites drawn later over this one (shuffle's last column is under repeat's first).
  const covers = await page.$eval(`[data-element="${name}"]`, (el) => {
    const win = el.closest("#main-window, #equalizer-window");
    const origin = win.getBoundingClientRect();
    return [...win.querySelectorAll("*")]
      .filter((o) => el.compareDocumentPosition(o) & Node.DOCUMENT_POSITION_FOLLOWING && !el.contains(o) && o.checkVisibility()
        && [...o.classList].some((c) => c.startsWith("skin_") && !c.startsWith("skin_at_")))
      .map((o) => { const b = o.getBoundingClientRect(); return [b.left - origin.left, b.top - origin.top, b.right - origin.left, b.bottom - origin.top]; });
  });
  const covered = (x, y) => covers.some(([l, t, r, b]) => x >= l && x < r && y >= t && y < b);
  const s = sprites.get(sprite);
  assert.ok(s, `classic.css has ${sprite}`);
  const sheet = readPng(path.join(dir, "classic", s.file));
  let compared = 0;
  for (let j = 0; j < Math.min(box.h, s.h); ++j) {
    for (let i = 0; i < Math.min(box.w, s.w); ++i) {
      const [sx, sy] = [s.x + i, s.y + j];
      if (sx >= sheet.width || sy >= sheet.height || !keep(i, j) || covered(box.x + i, box.y + j)) continue;
      assert.equal(hex(pixel(image, box.x + i, box.y + j)), hex(pixel(sheet, sx, sy)),
        `${name} shows ${sprite}: pixel (${i},${j}) of it at window (${box.x + i},${box.y + j})`);
      ++compared;
    }
  }
  assert.ok(compared > 0, `${name}: ${sprite} has pixels in its sheet`);
}

async function centre(page, name) {
  return page.$eval(`[data-element="${name}"]`, (el) => {
    const b = el.getBoundingClientRect();
    return { x: b.left + b.width / 2, y: b.top + b.height / 2 };
  });
}

// A point of a window in page coordinates.
async function windowPoint(page, win, x, y) {
  const box = await page.locator(windowIds[win]).boundingBox();
  return { x: box.x + x, y: box.y + y };
}

// ---- The default state equals the converter's pictures -------------------------------------------

// The default state's sprites and places, as the window pictures are composed.
const defaults = {
  main_title: ["titlebar_active", 0, 0], main_play_state: ["playpaus_stop", 26, 28],
  main_volume: ["volume_bg_21", 107, 57], main_volume_thumb: ["volume_thumb", 147, 58],
  main_balance: ["balance_bg_0", 177, 57], main_balance_thumb: ["balance_thumb", 189, 58],
  main_eq: ["shufrep_eq_on", 219, 58], main_pl: ["shufrep_pl_on", 242, 58], main_seek: ["posbar_bg", 16, 72],
  main_seek_thumb: [null], main_time_1: [null], main_menu: [null], main_close: [null], main_work: [null],
  main_mono: ["monoster_mono_off", 212, 41], main_stereo: ["monoster_stereo_off", 239, 41],
  main_shuffle: ["shufrep_shuffle", 164, 89], main_repeat: ["shufrep_repeat", 210, 89],
  equalizer_title: ["eqmain_title_inactive", 0, 0], equalizer_on: ["eqmain_on_on", 14, 18],
  equalizer_auto: ["eqmain_auto_off", 40, 18], equalizer_preamp_line: ["eqmain_preamp_line", 86, 26],
  equalizer_preamp: ["eqmain_slider_bg_14", 21, 38], equalizer_preamp_thumb: ["eqmain_thumb", 22, 63],
  equalizer_band_0: ["eqmain_slider_bg_14", 78, 38], equalizer_band_0_thumb: ["eqmain_thumb", 79, 63],
  equalizer_band_9: ["eqmain_slider_bg_14", 240, 38], equalizer_band_9_thumb: ["eqmain_thumb", 241, 63],
  equalizer_shade: [null], equalizer_close: [null],
};

for (const [title, name] of [["sample skin", "sample"], ["skin with sheets smaller and larger than usual", "odd-sizes"]]) {
  describe(`default state of the ${title}`, () => {
    for (const [how, url] of [["from disk", fileUrl], ["over a loopback server", httpUrl]]) {
      test(`the windows equal window-main.png and window-equalizer.png, ${how}`, async () => {
        const { page, problems } = await openPage(url(name));
        for (const [element, [sprite, x, y]] of Object.entries(defaults)) {
          const got = await readElement(page, element);
          assert.equal(got.sprite, sprite, `${element} sprite`);
          if (x !== undefined) assert.deepEqual([got.x, got.y], [x, y], `${element} place`);
        }
        // The title area spells the skin's name (its folder's), padded with spaces to 31 cells.
        const cells = await page.$$eval('[data-element="main_title_text"] > *', (els) => els.map((e) => e.className));
        const want = [...name].map((c) => `skin_text_${c === "-" ? "minus" : c}`);
        assert.deepEqual(cells, want.concat(Array(31 - want.length).fill("skin_text_space")), "title cells");
        for (const [win, file] of [["main", "window-main.png"], ["equalizer", "window-equalizer.png"]]) {
          const diff = differences(await shot(page, win), readPng(path.join(skinDir(name), "classic", file)));
          assert.equal(diff, "", `${win} window against ${file}`);
        }
        checkNoProblems(problems);
        await page.close();
      });
    }
  });
}

// The page folds the skin's name into text cells by a table of its own; the converter's picture is
// the oracle that both fold alike (accents removed, Å Ö Ä kept, letters with no base letter blank).
test("a name of accented letters spells the same cells on the page as in window-main.png", async () => {
  const name = "ÀéÎõÜ-ÅöÄ-ßŒŁ-čžÿ-Ğş{x}ñ";
  const { page, problems } = await openPage(fileUrl(name));
  const cells = await page.$$eval('[data-element="main_title_text"] > *', (els) => els.map((e) => e.className));
  assert.deepEqual(cells.slice(0, 6), ["skin_text_a", "skin_text_e", "skin_text_i", "skin_text_o", "skin_text_u",
    "skin_text_minus"], "accents removed");
  assert.deepEqual(cells.slice(6, 9), ["skin_text_a_ring", "skin_text_o_uml", "skin_text_a_uml"], "Å Ö Ä kept");
  assert.equal(cells[10], "skin_text_space", "ß has no base letter");
  const diff = differences(await shot(page, "main"), readPng(path.join(skinDir(name), "classic", "window-main.png")));
  assert.equal(diff, "", "main window against window-main.png");
  checkNoProblems(problems);
  await page.close();
});

test("the odd-sized skin is what run.sh meant: some sprites run out of their sheets", () => {
  const report = JSON.parse(fs.readFileSync(path.join(skinDir("odd-sizes"), "classic", "skin.json"), "utf8"));
  const size = (png) => report.sheets.find((s) => s.png === png);
  assert.deepEqual([size("volume.png").width, size("volume.png").height], [68, 420]);
  assert.deepEqual([size("main.png").width, size("main.png").height], [275, 153]);
  // The thumbs of a 420-row volume.bmp are cut off: the track shows through where the thumb is.
  const thumb = readSprites(skinDir("odd-sizes")).get("volume_thumb");
  assert.ok(thumb.y + thumb.h > 420);
});

// ---- Interactions --------------------------------------------------------------------------------

describe("interactions with the sample skin's windows", () => {
  const dir = skinDir("sample");
  const sprites = readSprites(dir);
  let page;
  let problems;

  before(async () => {
    ({ page, problems } = await openPage(httpUrl("sample")));
  });
  after(async () => {
    await page?.close();
  });

  // Presses an element, checks what shows while it is held (and its pixels, at normal size),
  // releases it over the element and checks what shows then.
  async function press(name, held, released, { pixels = true } = {}) {
    const at = await centre(page, name);
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    assert.deepEqual(await spritesOf(page, Object.keys(held)), held, `while ${name} is held`);
    if (held[name] && pixels) await checkSpritePixels(page, await shot(page, windowOf(name)), sprites, dir, name, held[name]);
    await page.mouse.up();
    assert.deepEqual(await spritesOf(page, Object.keys(released)), released, `after ${name} is released`);
  }

  test("buttons show their pressed sprites while held, and the toggles switch", async () => {
    // [element, sprites while held, sprites after release]
    const steps = [
      ["main_prev", { main_prev: "cbuttons_prev_pressed" }, { main_prev: "cbuttons_prev" }],
      ["main_play", { main_play: "cbuttons_play_pressed" }, { main_play: "cbuttons_play", main_play_state: "playpaus_play", main_work: "playpaus_work_off", main_seek_thumb: "posbar_thumb" }],
      ["main_pause", { main_pause: "cbuttons_pause_pressed" }, { main_pause: "cbuttons_pause", main_play_state: "playpaus_pause" }],
      ["main_stop", { main_stop: "cbuttons_stop_pressed" }, { main_stop: "cbuttons_stop", main_play_state: "playpaus_stop", main_seek_thumb: null }],
      ["main_next", { main_next: "cbuttons_next_pressed" }, { main_next: "cbuttons_next" }],
      ["main_eject", { main_eject: "cbuttons_eject_pressed" }, { main_eject: "cbuttons_eject" }],
      ["main_shuffle", { main_shuffle: "shufrep_shuffle_pressed" }, { main_shuffle: "shufrep_shuffle_on" }],
      ["main_shuffle", { main_shuffle: "shufrep_shuffle_on_pressed" }, { main_shuffle: "shufrep_shuffle" }],
      ["main_repeat", { main_repeat: "shufrep_repeat_pressed" }, { main_repeat: "shufrep_repeat_on" }],
      ["main_repeat", { main_repeat: "shufrep_repeat_on_pressed" }, { main_repeat: "shufrep_repeat" }],
      ["main_eq", { main_eq: "shufrep_eq_on_pressed" }, { main_eq: "shufrep_eq" }],
      ["main_eq", { main_eq: "shufrep_eq_pressed" }, { main_eq: "shufrep_eq_on" }],
      ["main_pl", { main_pl: "shufrep_pl_on_pressed" }, { main_pl: "shufrep_pl" }],
      ["main_pl", { main_pl: "shufrep_pl_pressed" }, { main_pl: "shufrep_pl_on" }],
      ...["o", "a", "i", "v"].map((c) => [`main_clutter_${c}`, { [`main_clutter_${c}`]: `titlebar_clutter_${c}_pressed`, main_clutter: "titlebar_clutter" }, { [`main_clutter_${c}`]: null }]),
      // D stays pressed while double size is on; a second click (on the doubled window) ends it.
      ["main_clutter_d", { main_clutter_d: "titlebar_clutter_d_pressed", main_clutter: "titlebar_clutter" }, { main_clutter_d: "titlebar_clutter_d_pressed" }],
      ["main_clutter_d", { main_clutter_d: "titlebar_clutter_d_pressed" }, { main_clutter_d: null }, { pixels: false }],
      // Title-bar buttons show no sprite until clicked once (the title art paints them).
      ["main_menu", { main_menu: "titlebar_menu_pressed" }, { main_menu: "titlebar_menu" }],
      ["main_minimize", { main_minimize: "titlebar_min_pressed" }, { main_minimize: "titlebar_min" }],
      ["main_close", { main_close: "titlebar_close_pressed" }, { main_close: "titlebar_close" }],
      ["equalizer_on", { equalizer_on: "eqmain_on_on_pressed" }, { equalizer_on: "eqmain_on_off" }],
      ["equalizer_on", { equalizer_on: "eqmain_on_off_pressed" }, { equalizer_on: "eqmain_on_on" }],
      ["equalizer_auto", { equalizer_auto: "eqmain_auto_off_pressed" }, { equalizer_auto: "eqmain_auto_on" }],
      ["equalizer_auto", { equalizer_auto: "eqmain_auto_on_pressed" }, { equalizer_auto: "eqmain_auto_off" }],
      ["equalizer_presets", { equalizer_presets: "eqmain_presets_pressed" }, { equalizer_presets: "eqmain_presets" }],
    ];
    for (const [name, held, released, options] of steps) await press(name, held, released, options);
  });

  test("the EQ toggle and the equalizer's close button show and hide the equalizer, PL the playlist", async () => {
    const eqShown = () => page.locator("#equalizer-window").isVisible();
    await press("main_eq", { main_eq: "shufrep_eq_on_pressed" }, { main_eq: "shufrep_eq" });
    assert.equal(await eqShown(), false);
    await press("main_eq", { main_eq: "shufrep_eq_pressed" }, { main_eq: "shufrep_eq_on" });
    assert.equal(await eqShown(), true);
    await press("equalizer_close", { equalizer_close: "eqmain_close_pressed" }, { main_eq: "shufrep_eq" });
    assert.equal(await eqShown(), false);
    await press("main_eq", { main_eq: "shufrep_eq_pressed" }, { main_eq: "shufrep_eq_on", equalizer_close: null });
    assert.equal(await eqShown(), true);
    // PL does the same for the live playlist.
    const plShown = () => page.locator("#playlist-window").isVisible();
    await press("main_pl", { main_pl: "shufrep_pl_on_pressed" }, { main_pl: "shufrep_pl" });
    assert.equal(await plShown(), false);
    await press("main_pl", { main_pl: "shufrep_pl_pressed" }, { main_pl: "shufrep_pl_on" });
    assert.equal(await plShown(), true);
  });

  test("a press released outside its button changes nothing", async () => {
    const at = await centre(page, "main_shuffle");
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.mouse.move(at.x, at.y + 60);
    await page.mouse.up();
    assert.equal((await readElement(page, "main_shuffle")).sprite, "shufrep_shuffle");
  });

  test("a click focuses a window: the title bars switch", async () => {
    const titles = ["main_title", "equalizer_title"];
    const check = async (want) => {
      assert.deepEqual(await spritesOf(page, titles), want);
      await checkSpritePixels(page, await shot(page, "main"), sprites, dir, "main_title", want.main_title);
      await checkSpritePixels(page, await shot(page, "equalizer"), sprites, dir, "equalizer_title", want.equalizer_title);
    };
    const graph = await centre(page, "equalizer_graph");
    await page.mouse.click(graph.x, graph.y);
    await check({ main_title: "titlebar_inactive", equalizer_title: "eqmain_title_active" });
    // The main window's title-bar buttons clicked above show only while it is focused.
    assert.equal((await readElement(page, "main_menu")).sprite, null);
    const main = await windowPoint(page, "main", 60, 50);
    await page.mouse.click(main.x, main.y);
    await check({ main_title: "titlebar_active", equalizer_title: "eqmain_title_inactive" });
    assert.equal((await readElement(page, "main_menu")).sprite, "titlebar_menu");
  });

  // Frame rules and thumb offsets, written out here as the oracle (round = half up).
  const roundHalfUp = (a, b) => Math.floor((2 * a + b) / (2 * b));
  const volumeFrame = (v) => Math.max(0, roundHalfUp(28 * v, 100) - 1);
  const balanceFrame = (b) => Math.floor((27 * Math.abs(b)) / 100);
  const eqFrame = (e) => roundHalfUp(27 * e, 100);

  // The curve's row in each of its 109 columns: the natural cubic spline through the bands' rows y
  // at columns 0, 12, ..., 108 (second derivatives from the full linear system, solved by Gaussian
  // elimination), rounded half up and kept within rows 0..18.
  function splineRows(y) {
    const n = y.length;
    const h = 12;
    const a = Array.from({ length: n }, (_, i) => Array.from({ length: n + 1 }, (_, j) => {
      if (i === 0 || i === n - 1) return j === i ? 1 : 0;  // natural ends: no curvature
      if (j === n) return (6 * (y[i + 1] - 2 * y[i] + y[i - 1])) / (h * h);
      return j === i ? 4 : Math.abs(j - i) === 1 ? 1 : 0;
    }));
    for (let k = 0; k < n; ++k) {
      for (let i = k + 1; i < n; ++i) {
        const f = a[i][k] / a[k][k];
        for (let j = k; j <= n; ++j) a[i][j] -= f * a[k][j];
      }
    }
    const m = Array(n).fill(0);
    for (let i = n - 1; i >= 0; --i) {
      let sum = a[i][n];
      for (let j = i + 1; j < n; ++j) sum -= a[i][j] * m[j];
      m[i] = sum / a[i][i];
    }
    return Array.from({ length: 109 }, (_, x) => {
      const i = Math.min(n - 2, Math.floor(x / h));
      const t = x - h * i;
      // The cubic of interval i in powers of t.
      const slope = (y[i + 1] - y[i]) / h - (h * (2 * m[i] + m[i + 1])) / 6;
      const v = y[i] + slope * t + (m[i] / 2) * t * t + ((m[i + 1] - m[i]) / (6 * h)) * t * t * t;
      return Math.min(18, Math.max(0, Math.floor(v + 0.5)));
    });
  }

  // Drags a thumb so that its centre follows the pointer to `at` (window pixels along its axis) and
  // returns the value the page must take: the thumb's share of its travel.
  async function drag(thumb, win, to, axis, pressedSprite, check) {
    const start = await centre(page, thumb);
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    const box = await page.locator(windowIds[win]).boundingBox();
    // Past the far end first: the pointer is captured, so leaving the slider goes on dragging.
    await page.mouse.move(axis === "x" ? box.x + to + 80 : start.x, axis === "y" ? box.y + to + 80 : start.y, { steps: 3 });
    await page.mouse.move(axis === "x" ? box.x + to : start.x, axis === "y" ? box.y + to : start.y, { steps: 3 });
    if (pressedSprite) {
      assert.equal((await readElement(page, thumb)).sprite, pressedSprite, `${thumb} while dragged`);
      await checkSpritePixels(page, await shot(page, win), sprites, dir, thumb, pressedSprite);
    }
    await page.mouse.up();
    await check();
  }

  test("volume and balance drag with their frame rules and thumb offsets", async () => {
    // [pointer x in the window, value]: the thumb (14 wide) centred on the pointer, 51 or 24 px of travel.
    for (const [x, v] of [[100, 0], [114, 0], [140, 51], [165, 100], [240, 100], [124, 20]]) {
      assert.equal(v, Math.min(100, Math.max(0, Math.round((100 * (x - 114)) / 51))));
      await drag("main_volume_thumb", "main", x, "x", "volume_thumb_pressed", async () => {
        assert.equal((await readElement(page, "main_volume")).sprite, `volume_bg_${volumeFrame(v)}`, `volume ${v}`);
        const thumb = await readElement(page, "main_volume_thumb");
        assert.deepEqual([thumb.sprite, thumb.x, thumb.y], ["volume_thumb", 107 + roundHalfUp(51 * v, 100), 58], `volume ${v} thumb`);
        await checkSpritePixels(page, await shot(page, "main"), sprites, dir, "main_volume", `volume_bg_${volumeFrame(v)}`);
      });
    }
    for (const [x, b] of [[150, -100], [184, -100], [190, -50], [196, 0], [199, 25], [208, 100]]) {
      assert.equal(b, Math.round((200 * Math.min(1, Math.max(0, (x - 184) / 24)))) - 100);
      await drag("main_balance_thumb", "main", x, "x", "balance_thumb_pressed", async () => {
        assert.equal((await readElement(page, "main_balance")).sprite, `balance_bg_${balanceFrame(b)}`, `balance ${b}`);
        const thumb = await readElement(page, "main_balance_thumb");
        assert.deepEqual([thumb.sprite, thumb.x], ["balance_thumb", 177 + roundHalfUp(24 * (b + 100), 200)], `balance ${b} thumb`);
      });
    }
    // Back to the defaults for the tests after.
    await drag("main_volume_thumb", "main", 114 + 40, "x", null, async () => {});
    await drag("main_balance_thumb", "main", 196, "x", null, async () => {});
    assert.deepEqual(await spritesOf(page, ["main_volume", "main_balance"]), { main_volume: "volume_bg_21", main_balance: "balance_bg_0" });
  });

  test("seek drags while playing, and its thumb is hidden when stopped", async () => {
    await press("main_play", {}, { main_play_state: "playpaus_play" });
    for (const [x, p] of [[30, 0], [140, 50], [300, 100]]) {
      await drag("main_seek_thumb", "main", x, "x", "posbar_thumb_pressed", async () => {
        const thumb = await readElement(page, "main_seek_thumb");
        const want = Math.min(100, Math.max(0, Math.round((100 * (x - 30.5)) / 219)));
        assert.equal(want, p);
        assert.deepEqual([thumb.sprite, thumb.x, thumb.y], ["posbar_thumb", 16 + roundHalfUp(219 * p, 100), 72], `seek ${p}`);
      });
    }
    await press("main_stop", {}, { main_play_state: "playpaus_stop", main_seek_thumb: null });
  });

  test("the equalizer's sliders drag with their frame rule; the curve and the preamp line follow", async () => {
    const dir0 = dir;
    // [thumb, pointer y in the window, value]: the thumb (11 high) centred on the pointer, 51 px of travel.
    for (const [slider, y, e] of [["equalizer_band_3", 20, 100], ["equalizer_band_3", 120, 0], ["equalizer_band_3", 56, 75],
      ["equalizer_preamp", 10, 100], ["equalizer_preamp", 120, 0]]) {
      assert.equal(e, 100 - Math.round(100 * Math.min(1, Math.max(0, (y - 43.5) / 51))));
      await drag(`${slider}_thumb`, "equalizer", y, "y", "eqmain_thumb_pressed", async () => {
        assert.equal((await readElement(page, slider)).sprite, `eqmain_slider_bg_${eqFrame(e)}`, `${slider} ${e}`);
        const thumb = await readElement(page, `${slider}_thumb`);
        assert.deepEqual([thumb.sprite, thumb.y], ["eqmain_thumb", 38 + Math.floor((51 * (100 - e)) / 100)], `${slider} ${e} thumb`);
        await checkSpritePixels(page, await shot(page, "equalizer"), sprites, dir0, slider, `eqmain_slider_bg_${eqFrame(e)}`);
      });
    }
    // Preamp at 0: its line at the graph's lowest row.
    assert.equal((await readElement(page, "equalizer_preamp_line")).y, 17 + 18);
    // Band 3 at 75 sits at curve row round(18 * 25 / 100) = 5 in column 36, the far end at 50 in row 9.
    const image = await shot(page, "equalizer");
    const strip = sprites.get("eqmain_graph_colors");
    const sheet = readPng(path.join(dir, "classic", strip.file));
    for (const [x, row] of [[36, 5], [108, 9]]) {
      assert.equal(hex(pixel(image, 88 + x, 17 + row)), hex(pixel(sheet, strip.x, strip.y + row)), `curve column ${x} at row ${row}`);
    }
    // Band 3 at the top, band 4 at the bottom, band 5 at 50: between their columns (36, 48, 60) the
    // curve runs down through every row and up again to row 9, each column filled from the row of
    // the one before.
    await drag("equalizer_band_3_thumb", "equalizer", 20, "y", null, async () => {});
    await drag("equalizer_band_4_thumb", "equalizer", 120, "y", null, async () => {});
    const steep = await shot(page, "equalizer");
    // Every column shows its own row of the natural cubic spline through the bands' rows.
    const rows = splineRows([50, 50, 50, 100, 0, 50, 50, 50, 50, 50].map((e) => roundHalfUp(18 * (100 - e), 100)));
    rows.forEach((row, x) => {
      assert.equal(hex(pixel(steep, 88 + x, 17 + row)), hex(pixel(sheet, strip.x, strip.y + row)), `curve column ${x} at row ${row}`);
    });
    for (const [from, to, top] of [[36, 48, 0], [48, 60, 9]]) {
      for (let row = top; row <= 18; ++row) {
        const colour = hex(pixel(sheet, strip.x, strip.y + row));
        let passes = false;
        for (let x = from; x <= to; ++x) passes ||= hex(pixel(steep, 88 + x, 17 + row)) === colour;
        assert.ok(passes, `the curve passes row ${row} between columns ${from} and ${to}`);
      }
    }
    // Back to the defaults.
    await drag("equalizer_band_4_thumb", "equalizer", 43.5 + 25.5, "y", null, async () => {});
    await drag("equalizer_band_3_thumb", "equalizer", 43.5 + 25.5, "y", null, async () => {});
    await drag("equalizer_preamp_thumb", "equalizer", 43.5 + 25.5, "y", null, async () => {});
    assert.deepEqual(await spritesOf(page, ["equalizer_band_3", "equalizer_preamp"]),
      { equalizer_band_3: "eqmain_slider_bg_14", equalizer_preamp: "eqmain_slider_bg_14" });
  });

  test("the collapse buttons switch to the collapsed windows and back", async () => {
    await press("main_shade", { main_shade: "titlebar_shade_pressed" }, { main_shaded_strip: "titlebar_shaded_active", main_shaded_shade: "titlebar_unshade" });
    assert.deepEqual(await page.locator("#main-window").evaluate((w) => [w.className, w.offsetWidth, w.offsetHeight]), ["skin_window_main_shaded", 275, 14]);
    let image = await shot(page, "main");
    // Left of the time, seek bar and buttons drawn over the strip.
    await checkSpritePixels(page, image, sprites, dir, "main_shaded_strip", "titlebar_shaded_active", (i) => i < 120);
    await checkSpritePixels(page, image, sprites, dir, "main_shaded_seek", "titlebar_shaded_pos_bg");
    await press("main_shaded_shade", { main_shaded_shade: "titlebar_unshade_pressed" }, { main_title: "titlebar_active" });
    assert.deepEqual(await page.locator("#main-window").evaluate((w) => [w.className, w.offsetHeight]), ["skin_window_main", 116]);

    await press("equalizer_shade", { equalizer_shade: "eq_ex_shade_pressed" },
      { equalizer_shaded_strip: "eq_ex_shaded_active", equalizer_shaded_volume_thumb: "eq_ex_vol_thumb_right", equalizer_shaded_balance_thumb: "eq_ex_bal_thumb_mid" });
    assert.deepEqual(await page.locator("#equalizer-window").evaluate((w) => [w.className, w.offsetHeight]), ["skin_window_equalizer_shaded", 14]);
    image = await shot(page, "equalizer");
    await checkSpritePixels(page, image, sprites, dir, "equalizer_shaded_strip", "eq_ex_shaded_active", (i) => i < 130 || i >= 200);
    // Volume 78 and balance 0: thumbs at 61 + round(94 * 78 / 100) and 164 + round(40 * 100 / 200).
    assert.equal((await readElement(page, "equalizer_shaded_volume_thumb")).x, 134);
    assert.equal((await readElement(page, "equalizer_shaded_balance_thumb")).x, 184);
    await checkSpritePixels(page, image, sprites, dir, "equalizer_shaded_volume_thumb", "eq_ex_vol_thumb_right");
    await press("equalizer_shaded_shade", { equalizer_shaded_shade: "eq_ex_unshade_pressed" }, { equalizer_title: "eqmain_title_active" });
    assert.deepEqual(await page.locator("#equalizer-window").evaluate((w) => [w.className, w.offsetHeight]), ["skin_window_equalizer", 116]);
  });

  test("no request failed, no console error", () => {
    checkNoProblems(problems);
  });
});

// ---- The clip of region.txt ----------------------------------------------------------------------

describe("region.txt clips the windows", () => {
  const dir = skinDir("region");
  // The polygons run.sh wrote, as window coordinates; a pixel is judged by its centre, and pixels
  // within a pixel of a slanted edge (drawn with partial cover) are left out.
  const normal = [[[0, 0], [275, 0], [275, 14], [0, 14]], [[3, 14], [272, 14], [272, 113], [3, 113]]];
  const shade = [[[0, 0], [275, 0], [275, 14], [150, 14], [150, 7], [125, 7], [125, 14], [0, 14]]];
  const equalizer = [[[0, 0], [275, 0], [0, 116]]];
  function inside(polygon, x, y) {
    let crossings = 0;
    for (let i = 0, j = polygon.length - 1; i < polygon.length; j = i++) {
      const [xi, yi] = polygon[i];
      const [xj, yj] = polygon[j];
      if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) ++crossings;
    }
    return crossings % 2 === 1;
  }
  const inUnion = (polygons, x, y) => polygons.some((p) => inside(p, x, y));
  function distanceToEdges(polygon, x, y) {
    let best = Infinity;
    for (let i = 0, j = polygon.length - 1; i < polygon.length; j = i++) {
      const [ax, ay] = polygon[j];
      const [bx, by] = polygon[i];
      const t = Math.max(0, Math.min(1, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)));
      best = Math.min(best, Math.hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)));
    }
    return best;
  }
  // -1 outside, 1 inside, 0 too near a slanted edge to say (its pixels are partly covered).
  const side = (polygons, x, y) => {
    const slanted = polygons === equalizer && polygons.some((p) => distanceToEdges(p, x + 0.5, y + 0.5) < 1);
    return slanted ? 0 : inUnion(polygons, x + 0.5, y + 0.5) ? 1 : -1;
  };

  test("pixels outside the polygons show what is behind the window, pixels inside the window", async () => {
    const { page, problems } = await openPage(fileUrl("region"));
    const check = (image, want, polygons, label) => {
      let outside = 0;
      let insideCount = 0;
      for (let y = 0; y < image.height; ++y) {
        for (let x = 0; x < image.width; ++x) {
          const s = side(polygons, x, y);
          if (s === 0) continue;
          const expected = s > 0 ? (want ? pixel(want, x, y) : null) : behindPixel;
          if (expected === null) continue;
          assert.equal(hex(pixel(image, x, y)), hex(expected), `${label} (${x},${y}) ${s > 0 ? "inside" : "outside"}`);
          s > 0 ? ++insideCount : ++outside;
        }
      }
      assert.ok(outside > 0 && (want === null || insideCount > 0), `${label}: pixels on both sides`);
    };
    check(await shot(page, "main"), readPng(path.join(dir, "classic", "window-main.png")), normal, "main window");
    check(await shot(page, "equalizer"), readPng(path.join(dir, "classic", "window-equalizer.png")), equalizer, "equalizer");
    const at = await centre(page, "main_shade");
    await page.mouse.click(at.x, at.y);
    check(await shot(page, "main"), null, shade, "collapsed main window");
    checkNoProblems(problems);
    await page.close();
  });
});

// ---- The windows of shaped skins equal their pictures, shape included -----------------------------

// The pictures are transparent outside region.txt's shape: there the page behind the window must
// show, whatever colour it is, and inside it the picture's own pixels; no pixel is partly cut.
// "region-slanted" has slanted edges through pixel centres, overlapping polygons and polygons past
// the window's edges (run.sh writes it).
describe("windows cut by region.txt equal their pictures over any page background", () => {
  const backgrounds = [["rgb(1, 2, 3)", [1, 2, 3]], ["rgb(250, 240, 10)", [250, 240, 10]]];
  const shadePolygons = {
    region: [[[0, 0], [275, 0], [275, 14], [150, 14], [150, 7], [125, 7], [125, 14], [0, 14]]],
    "region-slanted": [[[0, 0], [275, 0], [270, 14], [140, 7], [5, 14]]],
  };
  // Winding number around the pixel's centre moved right by a hair (a centre on an edge counts as
  // right of it), in doubled coordinates; inside when not 0 for some polygon.
  function centreInside(polygons, x, y) {
    const [px, py] = [2 * x + 1, 2 * y + 1];
    return polygons.some((polygon) => {
      let winding = 0;
      polygon.forEach(([ax, ay], i) => {
        const [bx, by] = polygon[(i + 1) % polygon.length];
        const side = (2 * bx - 2 * ax) * (py - 2 * ay) - (px - 2 * ax) * (2 * by - 2 * ay);
        if (2 * ay < py && py < 2 * by && side > 0) ++winding;
        if (2 * by < py && py < 2 * ay && side < 0) --winding;
      });
      return winding !== 0;
    });
  }
  for (const name of ["region", "region-slanted"]) {
    test(`${name}: the main window and the equalizer, and the collapsed main window's shape`, async () => {
      const dir = skinDir(name);
      const { page, problems } = await openPage(fileUrl(name));
      const compare = (image, want, background, label) => {
        assert.deepEqual([image.width, image.height], [want.width, want.height], `${label} size`);
        let cut = 0;
        const wrong = [];
        for (let y = 0; y < want.height; ++y) {
          for (let x = 0; x < want.width; ++x) {
            const i = 4 * (y * want.width + x);
            const alpha = want.data[i + 3];
            assert.ok(alpha === 0 || alpha === 255, `${label}: (${x},${y}) partly transparent in the picture`);
            const expected = alpha === 0 ? background : [...want.data.subarray(i, i + 3)];
            const got = [...image.data.subarray(i, i + 3)];
            if (alpha === 0) ++cut;
            if (got.some((v, k) => v !== expected[k]) && wrong.push(`(${x},${y}) ${got} not ${expected}`) >= 5) break;
          }
          if (wrong.length >= 5) break;
        }
        assert.deepEqual(wrong, [], `${label}: pixels that differ`);
        assert.ok(cut > 0, `${label}: the shape cuts something`);
      };
      for (const [css, rgb] of backgrounds) {
        await page.addStyleTag({ content: `#classic-windows { background: ${css}; }` });
        for (const [win, file] of [["main", "window-main.png"], ["equalizer", "window-equalizer.png"]]) {
          compare(await shot(page, win), readPng(path.join(dir, "classic", file)), rgb, `${win} over ${css}`);
        }
      }
      // Collapsed, the main window takes its [WindowShade] shape (the polygon run.sh wrote): the
      // page shows exactly where no pixel centre lies inside it.
      const at = await centre(page, "main_shade");
      await page.mouse.click(at.x, at.y);
      await page.mouse.move(0, 0);
      for (const [css, rgb] of backgrounds) {
        await page.addStyleTag({ content: `#classic-windows { background: ${css}; }` });
        const image = await shot(page, "main");
        assert.deepEqual([image.width, image.height], [275, 14], "collapsed size");
        let cut = 0;
        for (let y = 0; y < 14; ++y) {
          for (let x = 0; x < 275; ++x) {
            const got = [...image.data.subarray(4 * (y * 275 + x), 4 * (y * 275 + x) + 3)];
            const isBackground = got.every((v, k) => v === rgb[k]);
            const inside = centreInside(shadePolygons[name], x, y);
            if (!inside) ++cut;
            assert.ok(inside ? !isBackground : isBackground, `collapsed over ${css}: (${x},${y}) ${inside ? "inside" : "outside"}`);
          }
        }
        assert.ok(cut > 0, "the collapsed shape cuts something");
      }
      checkNoProblems(problems);
      await page.close();
    });
  }
});

// ---- A skin placed without classic/ --------------------------------------------------------------

describe("a skin without classic/", () => {
  test("shows no main window or equalizer, asks for nothing in classic/, and keeps its web/ windows", async () => {
    assert.equal(fs.existsSync(path.join(skinDir("absent"), "classic")), false);
    for (const url of [fileUrl("absent"), httpUrl("absent")]) {
      const { page, problems } = await openPage(url, { ready: false });
      await page.waitForLoadState("networkidle");
      assert.equal(await page.locator("#main-window, #equalizer-window, #classic-windows").count(), 0);
      assert.deepEqual(problems.requests.filter((r) => r.includes("/absent/classic/")), []);
      assert.equal(await page.locator("#pledit-window").isVisible(), true);
      assert.equal(await page.locator("#no-windows").isVisible(), false);
      checkNoProblems(problems);
      await page.close();
    }
  });
});
