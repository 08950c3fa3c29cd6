// The module's playlist window, in a page the test writes beside a batch's output. Checks:
// - an empty playlist at its smallest size, at 3 x 2 and 4 x 1 steps (odd and even widths), active
//   and inactive, collapsed, and with a menu open, equals the picture playlist_oracle.mjs composes
//   from the skin's pledit.bmp and text.bmp, pixel for pixel;
// - given tracks show with padded numbers and m:ss lengths, in pledit.txt's colours (the current
//   track's, the selection's background), and the running time in text.bmp glyphs;
// - click, ctrl-click and shift-click select; a drag moves the selected rows; the wheel, the arrows
//   and the thumb scroll to the list's ends and no further; the corner resizes in whole steps,
//   never below the smallest size, and the collapsed strip's handle the width only;
// - with an element attached, a double-click plays a track and the end of one plays the next;
// - each menu choice is told once, and the selection and removal choices edit the list;
// - each area shows the skin's playlist cursor, or the one of the area around it.
//
// Expects MODULE_DIR: the output of skinslice-batch for the skin "one" (tests/browser/run.sh).

import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./chromium.mjs";
import { decodePng, differences, hex, pixel } from "./png.mjs";
import { composePlaylist, loadSkin, pleditRects, readColour } from "./playlist_oracle.mjs";
import { testCursors } from "./skin_bmp.mjs";
import { serveFolder } from "./static_server.mjs";

const moduleDir = (() => {
  const dir = process.env.MODULE_DIR;
  if (!dir || !fs.statSync(path.join(dir, "assets", "skin-windows.js"), { throwIfNoEntry: false })?.isFile()) {
    throw new Error("MODULE_DIR must name the batch output that tests/browser/run.sh prepares");
  }
  return path.resolve(dir);
})();
// The skin "one" is a copy of the sample skin: the oracle reads the sample skin's own bitmaps.
const sampleDir = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "..", "examples", "sample-skin");
const skin = loadSkin(sampleDir);
const pleditTxt = fs.readFileSync(path.join(sampleDir, "pledit.txt"), "latin1");
const colours = Object.fromEntries(["Normal", "Current", "NormalBG", "SelectedBG"].map((k) => [k, readColour(pleditTxt, k)]));

// A page with the three windows stacked in one element, events counted, and sounds made in the page:
// makeSound(seconds, hz) is a WAV blob URL.
fs.writeFileSync(path.join(moduleDir, "playlist.html"), `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>playlist</title><link rel="icon" href="data:,">
<style>body { margin: 0; background: rgb(1, 2, 3); }</style></head>
<body>
<div id="player"><div id="pl"></div></div>
<audio></audio>
<script>
function makeSound(seconds, hz) {
  const rate = 8000, frames = Math.round(rate * seconds);
  const d = new DataView(new ArrayBuffer(44 + frames * 2));
  const text = (at, s) => [...s].forEach((c, i) => d.setUint8(at + i, c.charCodeAt(0)));
  text(0, "RIFF"); d.setUint32(4, 36 + frames * 2, true); text(8, "WAVEfmt "); d.setUint32(16, 16, true);
  d.setUint16(20, 1, true); d.setUint16(22, 1, true); d.setUint32(24, rate, true); d.setUint32(28, rate * 2, true);
  d.setUint16(32, 2, true); d.setUint16(34, 16, true); text(36, "data"); d.setUint32(40, frames * 2, true);
  for (let i = 0; i < frames; ++i) d.setInt16(44 + i * 2, Math.round(Math.sin((2 * Math.PI * hz * i) / rate) * 8000), true);
  return URL.createObjectURL(new Blob([d], { type: "audio/wav" }));
}
</script>
<script src="assets/skin-windows-global.js"></script>
<script>
SkinWindows.mountSkin(document.querySelector("#player"), "one/classic/", { playlistWindow: document.querySelector("#pl") })
  .then((skin) => {
    window.events = [];
    for (const name of ["select", "playtrack", "resize", "scroll", "menu", "collapse", "close", "stop"]) {
      skin.on(name, (detail) => window.events.push([name, detail ?? null]));
    }
    window.skin = skin;
  });
</script>
</body></html>
`);

let browser;
let server;
before(async () => {
  browser = await launchChromium("playlist-profile-");
  server = await serveFolder(moduleDir);
});
after(async () => {
  await browser?.close();
  server?.server.close();
});

const openPages = new Set();
afterEach(async () => {
  for (const page of openPages) await page.close();
  openPages.clear();
});

async function openPage() {
  const page = await browser.context.newPage();
  openPages.add(page);
  const problems = [];
  page.on("console", (m) => { if (m.type() === "error") problems.push(m.text()); });
  page.on("pageerror", (e) => problems.push(String(e)));
  page.on("response", (r) => { if (r.status() >= 400) problems.push(`${r.url()} ${r.status()}`); });
  await page.goto(`${server.base}/playlist.html`, { waitUntil: "load" });
  await page.waitForFunction(() => window.skin);
  await page.evaluate(() => document.fonts.ready);
  return { page, problems };
}

const rgba = (rgb) => ((rgb << 8) | 0xff) >>> 0;


const shot = async (page) => decodePng(await page.locator("#pl").screenshot());
const plBox = (page) => page.locator("#pl").boundingBox();
// A point of the playlist window, in page pixels.
async function at(page, x, y) {
  const box = await plBox(page);
  return [box.x + x, box.y + y];
}
async function click(page, x, y, options) {
  const [px, py] = await at(page, x, y);
  await page.mouse.click(px, py, options);
}
async function drag(page, [x0, y0], [x1, y1], steps = 4) {
  const [px, py] = await at(page, x0, y0);
  await page.mouse.move(px, py);
  await page.mouse.down();
  await page.mouse.move(px + x1 - x0, py + y1 - y0, { steps });
  await page.mouse.up();
}
const state = (page) => page.evaluate(() => window.skin.state);
const takeEvents = (page) => page.evaluate(() => window.events.splice(0));
const tracks = (count, seconds = (i) => 60 * i + 7) => Array.from({ length: count }, (_, i) => ({ title: `Tune ${i + 1}`, duration: seconds(i) }));

// ---- The look of an empty playlist ---------------------------------------------------------------

describe("an empty playlist", () => {
  const cases = [
    ["smallest, inactive", [275, 116], { w: 0, h: 0 }],
    ["3 x 2 steps (bottom extra shown)", [350, 174], { w: 3, h: 2 }],
    ["4 x 1 steps (even width: the title's spacers)", [375, 145], { w: 4, h: 1 }],
    ["1 x 0 steps, active", [300, 116], { w: 1, h: 0, active: true }],
    ["collapsed, smallest", [275, 116], { shaded: true }],
    ["collapsed, 2 steps wide, active", [325, 116], { w: 2, shaded: true, active: true }],
  ];
  test("equals the picture composed from pledit.bmp and text.bmp at each size and state", async () => {
    const { page, problems } = await openPage();
    assert.equal(await page.evaluate(() => window.skin.hasPlaylist), true);
    assert.deepEqual((await state(page)).playlistSize, [275, 116], "the smallest size by default");
    for (const [what, size, want] of cases) {
      await page.evaluate(([playlistSize, plShaded]) => window.skin.set({ playlistSize, plShaded }), [size, Boolean(want.shaded)]);
      // Focus: a press on the playlist's collapsed strip or title (active), or on the main window.
      const target = want.active ? "#pl" : "[data-skin-window=main]";
      const box = await page.locator(target).boundingBox();
      await page.mouse.click(box.x + 60, box.y + 5);
      const diff = differences(await shot(page), composePlaylist(skin, want));
      assert.equal(diff, "", what);
    }
    assert.deepEqual(problems, []);
  });

  test("the mini time shows the time in text.bmp glyphs, remaining after a click; the strip the current track", async () => {
    const { page } = await openPage();
    await page.evaluate(() => window.skin.set({ playing: "play", elapsed: 75.6, duration: 200 }));
    await click(page, 60, 5);
    assert.equal(differences(await shot(page), composePlaylist(skin, { active: true, miniTime: " 0115" })), "", "elapsed 1:15");
    await click(page, 275 - 84 + 10, 116 - 12);
    assert.equal((await state(page)).timeMode, "remaining");
    assert.equal(differences(await shot(page), composePlaylist(skin, { active: true, miniTime: "-0204" })), "", "remaining 2:04");
    // Collapsed: "N. NAME" and the track's length (not the time), cut past 41 + 5 w characters.
    const long = "A name long enough to be cut at forty characters";
    await page.evaluate((title) => window.skin.set({ playing: "stop", plShaded: true, tracks: [{ title: "Tune", duration: 125 },
      { title, duration: 6001 }], track: 0 }), long);
    assert.equal(differences(await shot(page), composePlaylist(skin, { shaded: true, active: true, shadedText: "1. Tune", shadedTime: "2:05" })), "");
    await page.evaluate(() => window.skin.set({ track: 1 }));
    const cut = `2. ${long}`.slice(0, 40) + "\u2026";
    assert.equal(differences(await shot(page), composePlaylist(skin, { shaded: true, active: true, shadedText: cut, shadedTime: "100:01" })), "");
  });

  test("sizes between steps take the nearest step, never below the smallest", async () => {
    const { page } = await openPage();
    for (const [given, want] of [[[287, 130], [275, 116]], [[288, 131], [300, 145]], [[100, -40], [275, 116]], [[1000, 1000], [1000, 986]]]) {
      await page.evaluate((playlistSize) => window.skin.set({ playlistSize }), given);
      assert.deepEqual((await state(page)).playlistSize, want, `${given}`);
      const box = await plBox(page);
      assert.deepEqual([box.width, box.height], want, `the window's box for ${given}`);
    }
  });

  test("an open menu shows its bar and items over the button, the bottom one lit; it closes on the next click", async () => {
    const { page } = await openPage();
    await page.evaluate(() => window.skin.set({ playlistSize: [300, 145] }));
    const [W, H] = [300, 145];
    const buttons = { add: 14, rem: 43, sel: 72, misc: 101, list: W - 44 };
    const items = { add: 3, rem: 4, sel: 3, misc: 3, list: 3 };
    for (const [name, left] of Object.entries(buttons)) {
      await click(page, left + 11, H - 21);
      // The pointer stays on the button, which the bottom item covers.
      const want = composePlaylist(skin, { w: 1, h: 1, active: true, menu: { name, hover: items[name] - 1 } });
      assert.equal(differences(await shot(page), want), "", `${name} menu open`);
      await click(page, 150, 5);
      assert.equal(differences(await shot(page), composePlaylist(skin, { w: 1, h: 1, active: true })), "", `${name} menu closed`);
    }
  });
});

// ---- Tracks ----------------------------------------------------------------------------------------

describe("a list of tracks", () => {
  test("shows numbers, titles and lengths in pledit.txt's colours, and the running time in glyphs", async () => {
    const { page, problems } = await openPage();
    const list = [
      { title: "Intro", duration: 72 }, { title: "Night Drive", duration: 245 }, { title: "Unknown length", duration: null },
      { title: "Long", duration: 6005 }, ...tracks(8).slice(4),
    ];
    await page.evaluate((t) => window.skin.set({ tracks: t, track: 1, selection: [2, 3] }), list);
    // 8 tracks, 4 rows seen at the smallest size; numbers padded to one digit.
    const cells = await page.$$eval("#pl .skin-windows-pl-rows > *", (els) => els.map((e) => e.textContent));
    assert.deepEqual(cells, ["1. Intro", "1:12", "2. Night Drive", "4:05", "3. Unknown length", "", "4. Long", "100:05"]);
    const image = await shot(page);
    // Text is drawn smoothed: every pixel of a row lies between its background and its text
    // colour, and some come near the text colour.
    const rowInk = (k, bg, fg) => {
      const channels = (v) => [v >>> 16 & 0xff, v >>> 8 & 0xff, v & 0xff];
      const [b, f] = [channels(bg), channels(fg)];
      const axis = [0, 1, 2].reduce((m, c) => (Math.abs(f[c] - b[c]) > Math.abs(f[m] - b[m]) ? c : m), 0);
      let strong = 0;
      for (let y = 23 + 13 * k; y < 36 + 13 * k; ++y) {
        for (let x = 12; x < 275 - 20; ++x) {
          const p = channels(pixel(image, x, y) >>> 8);
          const a = (p[axis] - b[axis]) / (f[axis] - b[axis]);
          const off = [0, 1, 2].some((c) => Math.abs(b[c] + a * (f[c] - b[c]) - p[c]) > 4);
          assert.ok(!off && a >= -0.02 && a <= 1.02, `row ${k} pixel (${x},${y}) #${p.map((v) => v.toString(16).padStart(2, "0")).join("")} between its background and text colours`);
          if (a > 0.4) ++strong;
        }
      }
      return strong;
    };
    assert.ok(rowInk(0, colours.NormalBG, colours.Normal) > 20, "a row's text in Normal on NormalBG");
    assert.ok(rowInk(1, colours.NormalBG, colours.Current) > 20, "the current track's text in Current");
    for (const k of [2, 3]) assert.ok(rowInk(k, colours.SelectedBG, colours.Normal) > 20, `selected row ${k}: Normal on SelectedBG, the whole width`);
    // The bottom band and the frame as composed, with the running time of the selection and list.
    const sum = (l) => l.reduce((t, x) => t + (x.duration ?? 0), 0);
    const time = (s) => `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
    const running = `${time(sum(list.slice(2, 4)))}/${time(sum(list))}`;
    assert.equal(running, "100:05/127:50");
    const want = composePlaylist(skin, { running, thumbTop: 20 });
    assert.equal(differences(image, want, (x, y) => x >= 12 && x < 255 && y >= 20 && y < 78), "", "frame and running time");
    assert.deepEqual(problems, []);
  });

  test("click, ctrl-click and shift-click select; a click below the last row selects none", async () => {
    const { page } = await openPage();
    await page.evaluate((t) => window.skin.set({ tracks: t, playlistSize: [275, 145] }), tracks(5));
    const row = (k) => [40, 23 + 13 * k + 6];
    const steps = [
      [row(1), {}, [1]], [row(3), { modifiers: ["Control"] }, [1, 3]], [row(1), { modifiers: ["Control"] }, [3]],
      [row(0), { modifiers: ["Shift"] }, [0, 1]], [row(4), { modifiers: ["Shift"] }, [1, 2, 3, 4]],
      [row(2), {}, [1, 2, 3, 4]], [row(5), {}, []],
    ];
    for (const [[x, y], { modifiers = [] }, want] of steps) {
      for (const key of modifiers) await page.keyboard.down(key);
      await click(page, x, y);
      for (const key of modifiers) await page.keyboard.up(key);
      assert.deepEqual((await state(page)).selection, want, `${modifiers} click at row ${(y - 29) / 13}`);
    }
    const told = (await takeEvents(page)).filter(([n]) => n === "select").map(([, d]) => d);
    assert.deepEqual(told, [[1], [1, 3], [3], [0, 1], [1, 2, 3, 4], []], "one event per change");
  });

  test("dragging selected rows moves them as a block that stops at the list's ends", async () => {
    const { page } = await openPage();
    await page.evaluate((t) => window.skin.set({ tracks: t, track: 0, playlistSize: [275, 174] }), tracks(6));
    await click(page, 40, 23 + 13 + 6);
    await page.keyboard.down("Control");
    await click(page, 40, 23 + 26 + 6);
    await page.keyboard.up("Control");
    await drag(page, [40, 23 + 26 + 6], [40, 23 + 26 + 6 + 27]);
    let s = await state(page);
    assert.deepEqual(s.tracks.map((t) => t.title), ["Tune 1", "Tune 4", "Tune 5", "Tune 2", "Tune 3", "Tune 6"]);
    assert.deepEqual(s.selection, [3, 4]);
    await drag(page, [40, 23 + 52 + 6], [40, 23 + 52 + 6 + 80]);
    s = await state(page);
    assert.deepEqual(s.tracks.map((t) => t.title), ["Tune 1", "Tune 4", "Tune 5", "Tune 6", "Tune 2", "Tune 3"], "stopped at the end");
    assert.deepEqual([s.selection, s.track], [[4, 5], 0]);
  });
});

// ---- Scrolling and resizing ------------------------------------------------------------------------

describe("scrolling and resizing", () => {
  test("the wheel, the arrows and the thumb scroll to the ends and no further", async () => {
    const { page } = await openPage();
    // 20 tracks, 4 rows: 16 rows of overflow; the thumb travels H - 76 = 40 px.
    await page.evaluate((t) => window.skin.set({ tracks: t }), tracks(20));
    const thumbTop = async () => (await page.locator("#pl [data-pl=thumb]").boundingBox()).y - (await plBox(page)).y;
    const [wx, wy] = await at(page, 100, 50);
    await page.mouse.move(wx, wy);
    await page.mouse.wheel(0, 26);
    await page.waitForFunction(() => window.skin.state.plScroll === 2);
    await page.mouse.wheel(0, 1000);
    await page.waitForFunction(() => window.skin.state.plScroll === 16);
    assert.equal(await thumbTop(), 60, "the thumb at the bottom of its travel");
    assert.equal(await page.evaluate(() => window.scrollY), 0, "the page does not scroll");
    await page.mouse.wheel(0, -1000);
    await page.waitForFunction(() => window.skin.state.plScroll === 0);
    assert.equal(await thumbTop(), 20);
    // Arrows: 4 rows a click.
    const offs = [];
    for (let i = 0; i < 5; ++i) {
      await click(page, 275 - 11, 116 - 28);
      offs.push((await state(page)).plScroll);
    }
    assert.deepEqual(offs, [4, 8, 12, 16, 16]);
    await click(page, 275 - 11, 116 - 34);
    assert.equal((await state(page)).plScroll, 12);
    const rows = await page.$$eval("#pl .skin-windows-pl-rows > :nth-child(odd)", (els) => els.map((e) => e.textContent));
    assert.deepEqual(rows, ["13. Tune 13", "14. Tune 14", "15. Tune 15", "16. Tune 16"]);
    // The thumb: dragged to the top and past the bottom, shown pressed while held.
    const [tx, ty] = await at(page, 275 - 11, (await thumbTop()) + 4);
    await page.mouse.move(tx, ty);
    await page.mouse.down();
    await page.mouse.move(tx, ty - 200, { steps: 3 });
    assert.equal((await state(page)).plScroll, 0);
    const image = await shot(page);
    const [sx, sy] = pleditRects.scroll_thumb_pressed;
    for (let j = 0; j < 18; ++j) {
      for (let i = 0; i < 8; ++i) {
        assert.equal(hex(pixel(image, 275 - 15 + i, 20 + j)), hex(rgba(skin.pledit.pixel(sx + i, sy + j))), `pressed thumb (${i},${j})`);
      }
    }
    await page.mouse.move(tx, ty + 300, { steps: 3 });
    await page.mouse.up();
    assert.equal((await state(page)).plScroll, 16);
    // A press on the track away from the thumb centres it there.
    await click(page, 275 - 11, 20 + 9 + 20);
    assert.equal((await state(page)).plScroll, 8);
    // Held anywhere else in the right side column, the thumb shows pressed and the list stays.
    const thumbNow = await thumbTop();
    await page.mouse.move(...(await at(page, 275 - 19, 70)));
    await page.mouse.down();
    const held = await shot(page);
    await page.mouse.up();
    const released = await shot(page);
    const [ux, uy] = pleditRects.scroll_thumb;
    for (let j = 0; j < 18; ++j) {
      for (let i = 0; i < 8; ++i) {
        assert.equal(hex(pixel(held, 275 - 15 + i, thumbNow + j)), hex(rgba(skin.pledit.pixel(sx + i, sy + j))), `held in the side column (${i},${j})`);
        assert.equal(hex(pixel(released, 275 - 15 + i, thumbNow + j)), hex(rgba(skin.pledit.pixel(ux + i, uy + j))), `released (${i},${j})`);
      }
    }
    assert.equal((await state(page)).plScroll, 8);
    const told = (await takeEvents(page)).filter(([n]) => n === "scroll");
    assert.ok(told.length > 5 && told.every(([, off]) => off >= 0 && off <= 16));
  });

  test("the corner resizes by whole steps from half a step of travel, never below the smallest size", async () => {
    const { page } = await openPage();
    const corner = [275 - 10, 116 - 10];
    const cases = [[[12, 14], [275, 116]], [[13, 15], [300, 145]], [[37, 44], [300, 174]], [[-100, -100], [275, 116]]];
    for (const [[dx, dy], want] of cases) {
      await page.evaluate(() => window.skin.set({ playlistSize: [275, 116] }));
      await drag(page, corner, [corner[0] + dx, corner[1] + dy], 3);
      assert.deepEqual((await state(page)).playlistSize, want, `${dx}, ${dy}`);
    }
    await takeEvents(page);
    // Collapsed, the handle sets the width only; expanded again, the height is as before.
    await page.evaluate(() => window.skin.set({ playlistSize: [300, 145], plShaded: true }));
    await drag(page, [300 - 25, 7], [300 - 25 + 50, 7 + 40], 3);
    assert.deepEqual((await state(page)).playlistSize, [350, 145]);
    assert.deepEqual((await plBox(page)).height, 14);
    assert.deepEqual(await takeEvents(page), [["resize", [325, 145]], ["resize", [350, 145]]]);
    // Double-click on the strip expands it; on the title band collapses it.
    await page.mouse.dblclick(...(await at(page, 60, 7)));
    assert.equal((await state(page)).plShaded, false);
    await page.mouse.dblclick(...(await at(page, 60, 7)));
    assert.equal((await state(page)).plShaded, true);
  });
});

// ---- Playing ---------------------------------------------------------------------------------------

test("with an element attached, a double-click plays a track and its end plays the next", async () => {
  const { page, problems } = await openPage();
  await page.evaluate(() => {
    const audio = document.querySelector("audio");
    window.urls = [0.4, 0.3, 0.3].map((s, i) => makeSound(s, 300 + 200 * i));
    window.skin.set({ tracks: window.urls.map((url, i) => ({ title: `Sound ${i + 1}`, duration: 9, url })) });
    window.skin.attach(audio);
  });
  // Stopped, the main window's next and previous change the current track only; previous at the
  // first without repeat keeps it, stopped.
  const mainButton = async (name) => {
    const box = await page.locator(`[data-element="${name}"]`).boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  };
  const steps = [];
  for (const name of ["main_next", "main_next", "main_prev", "main_prev"]) {
    await mainButton(name);
    const now = await state(page);
    steps.push([now.track, now.title, now.playing]);
  }
  assert.deepEqual(steps, [[0, "Sound 1", "stop"], [1, "Sound 2", "stop"], [0, "Sound 1", "stop"], [0, "Sound 1", "stop"]]);
  assert.equal(await page.evaluate(() => document.querySelector("audio").paused), true);
  await page.mouse.dblclick(...(await at(page, 40, 23 + 13 + 6)));
  // The element's play event, which the skin follows, comes a task after the element stops being
  // paused.
  await page.waitForFunction(() => document.querySelector("audio").src === window.urls[1] && !document.querySelector("audio").paused
    && window.skin.state.playing === "play");
  let s = await state(page);
  assert.deepEqual([s.track, s.title, s.playing], [1, "Sound 2", "play"]);
  // Its end: the next; the last one's end stops.
  await page.waitForFunction(() => window.skin.state.track === 2 && window.skin.state.title === "Sound 3");
  await page.waitForFunction(() => window.skin.state.playing === "stop");
  s = await state(page);
  assert.equal(s.track, 2);
  assert.deepEqual((await takeEvents(page)).filter(([n]) => n === "playtrack").map(([, d]) => d.index), [1, 2]);
  // With repeat on, the last one's end plays the first.
  await page.evaluate(() => window.skin.set({ repeat: true }));
  await page.mouse.dblclick(...(await at(page, 40, 23 + 26 + 6)));
  await page.waitForFunction(() => window.skin.state.track === 0 && window.skin.state.playing === "play");
  assert.equal(await page.evaluate(() => document.querySelector("audio").src === window.urls[0]), true);
  assert.deepEqual(problems, []);
});

test("the mini transport acts as the main window's buttons, its pause starting a stopped player", async () => {
  const { page } = await openPage();
  await page.evaluate((t) => window.skin.set({ tracks: t }), tracks(3));
  await takeEvents(page);
  // The six areas at W - 147 + 10 i, H - 16, each 10 x 10: pause (i = 2) while stopped plays.
  await click(page, 275 - 147 + 20 + 5, 116 - 16 + 5);
  assert.equal((await state(page)).playing, "play");
  await click(page, 275 - 147 + 20 + 5, 116 - 16 + 5);
  assert.equal((await state(page)).playing, "pause");
  await click(page, 275 - 147 + 30 + 5, 116 - 16 + 5);
  assert.equal((await state(page)).playing, "stop");
  await click(page, 275 - 147 + 10 + 5, 116 - 16 + 5);
  assert.equal((await state(page)).playing, "play");
  assert.deepEqual((await takeEvents(page)).map(([n]) => n), ["stop"]);
});

// ---- Menus -----------------------------------------------------------------------------------------

test("each menu choice is told once; the selection and removal choices edit the list", async () => {
  const { page } = await openPage();
  const W = 275;
  const H = 116;
  const buttons = { add: 14, rem: 43, sel: 72, misc: 101, list: W - 44 };
  const menus = { add: ["url", "dir", "file"], rem: ["misc", "all", "crop", "sel"], sel: ["inv", "zero", "all"],
    misc: ["sort", "info", "opts"], list: ["new", "save", "load"] };
  // [menu, item, tracks kept (of 5), selection after], starting from the selection [1, 3] and track 3.
  const edits = {
    "sel inv": [[0, 1, 2, 3, 4], [0, 2, 4]], "sel zero": [[0, 1, 2, 3, 4], []], "sel all": [[0, 1, 2, 3, 4], [0, 1, 2, 3, 4]],
    "rem sel": [[0, 2, 4], []], "rem crop": [[1, 3], []], "rem all": [[], []], "list new": [[], []],
  };
  for (const [menu, items] of Object.entries(menus)) {
    for (const [k, item] of items.entries()) {
      await page.evaluate((t) => window.skin.set({ tracks: t, track: 3, selection: [1, 3] }), tracks(5));
      await takeEvents(page);
      await click(page, buttons[menu] + 11, H - 21);
      const top = H - 30 - 18 * (items.length - 1 - k);
      await click(page, buttons[menu] + 11, top + 9);
      const told = await takeEvents(page);
      assert.deepEqual(told.filter(([n]) => n === "menu"), [["menu", { menu, item }]], `${menu} ${item}`);
      const s = await state(page);
      const [kept, selection] = edits[`${menu} ${item}`] ?? [[0, 1, 2, 3, 4], [1, 3]];
      assert.deepEqual(s.tracks.map((t) => Number(t.title.slice(5)) - 1), kept, `${menu} ${item}: tracks`);
      assert.deepEqual(s.selection, selection, `${menu} ${item}: selection`);
      assert.equal(s.track, kept.includes(3) ? kept.indexOf(3) : null, `${menu} ${item}: current track`);
      assert.equal(await page.locator("#pl [data-pl=menu-item]").count(), 0, "closed after the choice");
    }
  }
});

// ---- Cursors ---------------------------------------------------------------------------------------

test("each area shows the skin's playlist cursor, or the one of the area around it", async () => {
  const { page } = await openPage();
  // The skin "one" has ptbar, psize and pwsnorm of the playlist's files, and normal.cur.
  const cursorAt = async (x, y) => {
    const [px, py] = await at(page, x, y);
    return page.evaluate(([cx, cy]) => getComputedStyle(document.elementFromPoint(cx, cy)).cursor, [px, py]);
  };
  const want = (file) => `url("${server.base}/one/classic/cursors/${file}.png") ${testCursors[file].join(" ")}, auto`;
  const expanded = [
    [[60, 10], "ptbar"], [[275 - 17, 7], "ptbar"], [[275 - 7, 7], "ptbar"], [[275 - 5, 116 - 5], "psize"],
    [[275 - 11, 60], "normal"], [[100, 50], "normal"], [[20, 100], "normal"],
  ];
  for (const [[x, y], file] of expanded) assert.equal(await cursorAt(x, y), want(file), `expanded at ${x},${y}`);
  await page.evaluate(() => window.skin.set({ plShaded: true }));
  for (const [[x, y], file] of [[[60, 7], "pwsnorm"], [[275 - 25, 7], "pwsnorm"], [[275 - 7, 7], "pwsnorm"]]) {
    assert.equal(await cursorAt(x, y), want(file), `collapsed at ${x},${y}`);
  }
});
