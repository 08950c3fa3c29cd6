// The module OUTDIR/assets/skin-windows.js (and its plain-script form) in pages the test writes
// beside a batch's output, with a sound each page makes itself (a WAV built in the page). Checks:
// a page mounted as the README's example does; after play the time digits show the element's time, pause
// blinks them with a 2-second period, a click on them shows the remaining time with the minus;
// a long title scrolls one cell every 220 ms; the visualizer draws only colours of viscolor.txt
// (read from classic.css) and changes with the sound, and a click goes through oscilloscope and
// off; a band slider sets its filter's gain, the EQ button takes every gain off; each button and
// slider tells its event once per action; two skins on one page each look as their own
// window-main.png and window-equalizer.png, each cut by its own region.txt, and do not follow each
// other's buttons, from disk and over a loopback server;
// each window area shows the skin's cursor, or the one of the area around it.
//
// Expects MODULE_DIR: the output of skinslice-batch for the skins "one" (with the cursors of
// skin_bmp.mjs testCursors and the sample skin's region.txt) and "two" (tinted, with viscolor.txt
// colours and a region.txt with slanted edges of its own).

import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { launchChromium } from "./chromium.mjs";
import { makeSound } from "./page_sound.mjs";
import { decodePng } from "./png.mjs";
import { testCursors } from "./skin_bmp.mjs";
import { serveFolder } from "./static_server.mjs";

const moduleDir = (() => {
  const dir = process.env.MODULE_DIR;
  if (!dir || !fs.statSync(path.join(dir, "assets", "skin-windows.js"), { throwIfNoEntry: false })?.isFile()) {
    throw new Error("MODULE_DIR must name the batch output that tests/browser/run.sh prepares");
  }
  return path.resolve(dir);
})();

// ---- Pages -------------------------------------------------------------------------------------

function writePage(name, body) {
  const file = path.join(moduleDir, name);
  fs.writeFileSync(file, `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>${name}</title><link rel="icon" href="data:,">
<style>body { margin: 0; background: rgb(1, 2, 3); } .at { position: absolute; }</style></head>
<body>
${body}
</body></html>
`);
  return file;
}

// A page built as the README's example builds one (module_types.test.mjs runs the example itself):
// the windows in #player, the element attached, with a sound of its own, and `next` counted.
writePage("readme.html", `<div id="player"></div>
<audio></audio>
<script>${makeSound}</script>
<script type="module">
import { mountSkin } from "./assets/skin-windows.js";
const skin = await mountSkin(document.querySelector("#player"), "one/classic/");
skin.attach(document.querySelector("audio"));
skin.on("next", () => { window.nextCount = (window.nextCount ?? 0) + 1; });
document.querySelector("audio").src = makeSound(8);
window.skin = skin;
</script>`);

// Two skins side by side, the module's events counted per skin; `load` is the module (over HTTP)
// or the plain script (from disk).
const eventNames = ["play", "pause", "stop", "previous", "next", "eject", "seek", "volume", "balance", "band", "preamp",
  "shuffle", "repeat", "eq", "pl", "close", "minimize", "collapse", "eqon", "eqauto", "presets", "menu", "clutter",
  "timemode", "vismode"];
const twoSkins = (load) => `<div class="at" id="first" style="left: 0; top: 0; width: 300px; height: 240px"></div>
<div class="at" id="second" style="left: 0; top: 300px; width: 300px; height: 240px"></div>
<script>
async function mountBoth(mountSkin) {
  const skins = [await mountSkin(document.querySelector("#first"), "one/classic/"),
    await mountSkin(document.querySelector("#second"), "two/classic/")];
  window.events = [[], []];
  skins.forEach((skin, i) => {
    for (const name of ${JSON.stringify(eventNames)}) skin.on(name, (detail) => window.events[i].push([name, detail ?? null]));
  });
  window.skins = skins;
}
</script>
${load}`;
writePage("two-http.html", twoSkins(`<script type="module">
import { mountSkin } from "./assets/skin-windows.js";
mountBoth(mountSkin);
</script>`));
writePage("two-disk.html", twoSkins(`<script src="assets/skin-windows-global.js"></script>
<script>mountBoth(SkinWindows.mountSkin);</script>`));

// ---- Browsing ----------------------------------------------------------------------------------

// A fake clock holds for a whole browser context, so the pages that install one get a browser of
// their own.
let browser;
let clockBrowser;
let server;
before(async () => {
  browser = await launchChromium("module-profile-");
  clockBrowser = await launchChromium("module-clock-profile-");
  server = await serveFolder(moduleDir);
});
after(async () => {
  await browser?.close();
  await clockBrowser?.close();
  server?.server.close();
});

// Pages are closed after each test, also after a failure: a page left open would be a background
// page for the next, whose animation frames the browser holds back.
const openPages = new Set();
afterEach(async () => {
  for (const page of openPages) await page.close();
  openPages.clear();
});

async function openPage(url, { clock = false } = {}) {
  const page = await (clock ? clockBrowser : browser).context.newPage();
  openPages.add(page);
  const problems = { failed: [], errors: [] };
  // The media element may drop a request for the sound it no longer needs.
  page.on("requestfailed", (r) => {
    if (!(r.url().startsWith("blob:") && r.failure()?.errorText === "net::ERR_ABORTED")) problems.failed.push(`${r.url()} ${r.failure()?.errorText}`);
  });
  page.on("response", (r) => { if (r.status() >= 400) problems.failed.push(`${r.url()} ${r.status()}`); });
  page.on("console", (m) => { if (m.type() === "error") problems.errors.push(m.text()); });
  page.on("pageerror", (e) => problems.errors.push(String(e)));
  if (clock) await page.clock.install();
  await page.goto(url, { waitUntil: "load" });
  return { page, problems };
}

function checkNoProblems(problems) {
  assert.deepEqual(problems.failed, [], "no request failed");
  assert.deepEqual(problems.errors, [], "no console error");
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Polls from here (not in the page, whose timers may be fake) until check() holds.
async function until(check, what, tries = 300) {
  for (let i = 0; i < tries; ++i) {
    if (await check()) return;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// The element's box centre, in the first (or the given) skin's windows.
async function clickElement(page, name, root = "") {
  const box = await page.locator(`${root} [data-element="${name}"]`.trim()).first().boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

const spriteOf = (page, name, root = "") => page.$eval(`${root} [data-element="${name}"]`.trim(), (el) =>
  [...el.classList].filter((c) => c.startsWith("skin_") && !c.startsWith("skin_at_")).map((c) => c.slice(5)).join(" ") || null);
const digitsOf = async (page) => Promise.all([1, 2, 3, 4].map((i) => spriteOf(page, `main_time_${i}`)));
const digitSprites = (t, prefix = "nums_ex") => {
  const s = Math.floor(t);
  return [Math.floor(s / 600) % 10, Math.floor(s / 60) % 10, Math.floor((s % 60) / 10), s % 10].map((d) => `${prefix}_${d}`);
};
const titleCells = (page) => page.$$eval('[data-element="main_title_text"] > *', (els) => els.map((e) => e.className));

// ---- A page built as the README's example builds one -------------------------------------------

describe("the module over a loopback server", () => {
  test("a page mounted as in the README: windows in #player, the element plays, next is told once", async () => {
    const { page, problems } = await openPage(`${server.base}/readme.html`);
    await page.waitForFunction(() => window.skin);
    const placed = await page.evaluate(() => [window.skin.mainWindow.parentElement.id, window.skin.equalizerWindow.parentElement.id,
      window.skin.mainWindow.className, window.skin.equalizerWindow.className]);
    assert.deepEqual(placed, ["player", "player", "skin_window_main", "skin_window_equalizer"]);
    await clickElement(page, "main_play");
    await until(() => page.evaluate(() => document.querySelector("audio").currentTime > 0.3), "playback");
    await clickElement(page, "main_next");
    await clickElement(page, "main_next");
    assert.equal(await page.evaluate(() => window.nextCount), 2, "one event per click");
    checkNoProblems(problems);
    await page.close();
  });

  test("play shows the element's time, pause blinks it every second, a click shows the remaining time", async () => {
    const { page, problems } = await openPage(`${server.base}/readme.html`, { clock: true });
    await until(() => page.evaluate(() => Boolean(window.skin)), "the skin");
    await clickElement(page, "main_play");
    await until(() => page.evaluate(() => document.querySelector("audio").currentTime > 1.2), "a second of playback");
    await clickElement(page, "main_pause");
    await until(() => page.evaluate(() => document.querySelector("audio").paused), "the pause");
    // From here the page's clock moves only when told to.
    await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
    const [elapsed, duration] = await page.evaluate(() => [document.querySelector("audio").currentTime, document.querySelector("audio").duration]);
    assert.equal(duration, 8);
    // Hidden and shown by turns, a second each.
    const seen = [];
    for (let i = 0; i < 50; ++i) {
      seen.push((await digitsOf(page)).every((d) => d !== null));
      await page.clock.runFor(100);
    }
    assert.deepEqual(await page.evaluate(() => window.skin.state.playing), "pause");
    const changes = seen.flatMap((shown, i) => (i > 0 && shown !== seen[i - 1] ? [i] : []));
    // The display follows at the next animation frame (16 ms in the page's clock), so a switch may
    // be seen one 100-ms step late; over several switches the period is a second exactly.
    assert.ok(changes.length >= 4, `blinks: ${seen.map(Number).join("")}`);
    for (let k = 1; k < changes.length; ++k) {
      assert.ok(Math.abs(changes[k] - changes[k - 1] - 10) <= 1, `a second between switches: ${changes}`);
    }
    const span = changes.at(-1) - changes[0];
    assert.ok(Math.abs(span - 10 * (changes.length - 1)) <= 1, `switches a second apart: ${changes}`);
    // While shown: the element's elapsed time, no minus.
    while (!(await digitsOf(page)).every((d) => d !== null)) await page.clock.runFor(100);
    assert.deepEqual(await digitsOf(page), digitSprites(elapsed));
    assert.equal(await spriteOf(page, "main_time_minus"), null);
    // A click on the time: the remaining time, with the minus.
    const box = await page.locator("#player [data-skin-window=main]").boundingBox();
    await page.mouse.click(box.x + 70, box.y + 32);
    while (!(await digitsOf(page)).every((d) => d !== null)) await page.clock.runFor(100);
    assert.deepEqual(await digitsOf(page), digitSprites(duration - elapsed));
    assert.equal(await spriteOf(page, "main_time_minus"), "nums_ex_minus");
    assert.equal(await page.evaluate(() => window.skin.state.timeMode), "remaining");
    checkNoProblems(problems);
    await page.close();
  });

  test("a title of 31 characters or more scrolls one cell every 220 ms, wrapping after its separator", async () => {
    const { page, problems } = await openPage(`${server.base}/readme.html`, { clock: true });
    await until(() => page.evaluate(() => Boolean(window.skin)), "the skin");
    await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
    // The README's element is let go first: its own duration, once it has read it, would stand for
    // the one set here.
    await page.evaluate(() => {
      window.skin.detach();
      window.skin.set({ title: "A title long enough to scroll by", duration: 187 });
    });
    const text = "1. A title long enough to scroll by (3:07)";
    const strip = [...`${text}  ***  ${text}`];
    const cell = (ch) => `skin_text_${{ " ": "space", ".": "period", "(": "lparen", ")": "rparen", ":": "colon", "*": "star" }[ch] ?? ch.toLowerCase()}`;
    const offsetOf = (cells) => {
      for (let k = 0; k < text.length + 7; ++k) if (strip.slice(k, k + 31).map(cell).join() === cells.join()) return k;
      return -1;
    };
    // To the middle of a step (the title steps at whole multiples of 220 ms of the page's clock),
    // so that every frame drawn after a step has come before the cells are read.
    const now = await page.evaluate(() => performance.now());
    await page.clock.runFor(Math.ceil(220 - (now % 220) + 110));
    const first = offsetOf(await titleCells(page));
    assert.ok(first >= 0, `the cells show a window onto the strip: ${(await titleCells(page)).join(" ")}`);
    for (let step = 1; step <= text.length + 9; ++step) {
      await page.clock.runFor(220);
      assert.equal(offsetOf(await titleCells(page)), (first + step) % (text.length + 7), `step ${step}`);
    }
    // Dragged 10 px to the left, the text moves two cells on; it stays there while held and for a
    // second after the release, then steps on from there.
    const period = text.length + 7;
    const at = offsetOf(await titleCells(page));
    const box = await page.locator('[data-element="main_title_text"]').boundingBox();
    await page.mouse.move(box.x + 100, box.y + 3);
    await page.mouse.down();
    await page.mouse.move(box.x + 90, box.y + 3, { steps: 2 });
    assert.equal(offsetOf(await titleCells(page)), (at + 2) % period, "dragged two cells");
    await page.clock.runFor(660);
    assert.equal(offsetOf(await titleCells(page)), (at + 2) % period, "held");
    await page.mouse.up();
    await page.clock.runFor(880);
    assert.equal(offsetOf(await titleCells(page)), (at + 2) % period, "within a second of the release");
    await page.clock.runFor(440);
    assert.ok([3, 4].map((k) => (at + k) % period).includes(offsetOf(await titleCells(page))), "stepping again");
    // A short title stands still.
    await page.evaluate(() => window.skin.set({ title: "Short" }));
    const still = await titleCells(page);
    await page.clock.runFor(1000);
    assert.deepEqual(await titleCells(page), still);
    assert.equal(still[3], "skin_text_s");
    checkNoProblems(problems);
    await page.close();
  });

  test("a long s (ſ) in a title shows the pixels of an s", async () => {
    const { page, problems } = await openPage(`${server.base}/readme.html`);
    await page.waitForFunction(() => window.skin);
    const shotOf = async (title) => {
      await page.evaluate((t) => window.skin.set({ title: t }), title);
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      return Buffer.from(decodePng(await page.locator('#player [data-element="main_title_text"]').screenshot()).data);
    };
    const longS = await shotOf("Cla\u017f\u017f");
    const s = await shotOf("Class");
    const blank = await shotOf("Cla  ");
    assert.ok(!s.equals(blank), "an s is not a space in this skin's text.bmp");
    assert.ok(longS.equals(s), "\u017f as s");
    checkNoProblems(problems);
    await page.close();
  });

  test("the visualizer draws only viscolor.txt's colours and changes with the sound; a click changes its mode", async () => {
    const { page, problems } = await openPage(`${server.base}/readme.html`);
    await page.waitForFunction(() => window.skin);
    const css = fs.readFileSync(path.join(moduleDir, "one", "classic", "classic.css"), "utf8");
    const colours = new Map([...css.matchAll(/--skin-vis-(\d+): #([0-9A-F]{6});/g)].map((m) => [m[2].toLowerCase(), Number(m[1])]));
    assert.equal(colours.size > 10, true, "viscolor colours in classic.css");
    await clickElement(page, "main_play");
    await until(() => page.evaluate(() => document.querySelector("audio").currentTime > 0.5), "playback");
    const picture = () => page.evaluate(() => {
      const canvas = document.querySelector("#player canvas");
      const data = canvas.getContext("2d").getImageData(0, 0, 76, 16).data;
      const out = [];
      for (let i = 0; i < data.length; i += 4) {
        out.push(data[i + 3] === 0 ? null : [data[i], data[i + 1], data[i + 2]].map((v) => v.toString(16).padStart(2, "0")).join(""));
      }
      return out;
    });
    await until(async () => (await picture()).every((p) => p !== null), "the first picture");
    const used = (pixels) => new Set(pixels.filter((p) => p !== null).map((p) => colours.get(p) ?? `stray ${p}`));
    const pictures = [];
    for (let i = 0; i < 12; ++i) {
      pictures.push(await picture());
      await sleep(120);
    }
    for (const p of pictures) {
      const indices = used(p);
      assert.ok([...indices].every((c) => typeof c === "number" && c !== 2 && c < 24), `spectrum colours: ${[...indices]}`);
      assert.equal(p.filter((x) => x === null).length, 0, "the whole canvas painted");
    }
    assert.ok(pictures.some((p) => [...used(p)].some((c) => c >= 3 && c <= 15)), "bars drawn");
    assert.ok(new Set(pictures.map((p) => p.join())).size > 1, "the picture changes with the sound");
    // Oscilloscope: background, dots and the trace's colours.
    await clickElement(page, "main_visualizer");
    await sleep(300);
    const scope = used(await picture());
    assert.ok([...scope].every((c) => [0, 1, 18, 19, 20, 21, 22].includes(c)), `oscilloscope colours: ${[...scope]}`);
    assert.ok([...scope].some((c) => c >= 18), "a trace drawn");
    // Off: nothing drawn.
    await clickElement(page, "main_visualizer");
    await sleep(200);
    assert.ok((await picture()).every((p) => p === null), "off draws nothing");
    assert.equal(await page.evaluate(() => window.skin.state.visMode), "off");
    checkNoProblems(problems);
    await page.close();
  });

  test("a band slider sets its filter's gain; the preamp its gain; EQ off takes them away", async () => {
    const { page, problems } = await openPage(`${server.base}/readme.html`);
    await page.waitForFunction(() => window.skin);
    await clickElement(page, "main_play");
    await until(() => page.evaluate(() => window.skin.audio !== null), "the audio graph");
    const drag = async (thumb, dy) => {
      const box = await page.locator(`[data-element="${thumb}"]`).boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2 + dy, { steps: 3 });
      await page.mouse.up();
    };
    const gains = () => page.evaluate(() => [window.skin.audio.preamp.gain.value, ...window.skin.audio.filters.map((f) => f.gain.value)]);
    await drag("equalizer_band_3_thumb", -100);
    await drag("equalizer_band_7_thumb", 100);
    await drag("equalizer_preamp_thumb", -100);
    await until(async () => (await gains())[4] === 12, "the gains");
    const g = await gains();
    assert.ok(Math.abs(g[0] - 10 ** (12 / 20)) < 1e-3, `preamp +12 dB: ${g[0]}`);
    assert.equal(g[4], 12, "band 3 at the top: +12 dB");
    assert.equal(g[8], -12, "band 7 at the bottom: -12 dB");
    assert.deepEqual([g[1], g[2], g[10]], [0, 0, 0], "the others at 0 dB");
    assert.deepEqual(await page.evaluate(() => window.skin.audio.filters.map((f) => f.frequency.value)),
      [60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000]);
    await clickElement(page, "equalizer_on");
    await until(async () => (await gains())[0] === 1, "EQ off");
    const off = await gains();
    assert.deepEqual(off, [1, ...Array(10).fill(0)], "EQ off");
    checkNoProblems(problems);
    await page.close();
  });
});

// ---- Two skins on one page, and events --------------------------------------------------------------

const readPng = (file) => decodePng(fs.readFileSync(file));
const pixel = (image, x, y) => image.data.readUInt32BE((y * image.width + x) * 4);

for (const [how, url] of [["from disk (the plain script)", () => pathToFileURL(path.join(moduleDir, "two-disk.html")).href],
  ["over a loopback server (the module)", () => `${server.base}/two-http.html`]]) {
  test(`two skins on one page do not disturb each other, and tell each action once, ${how}`, async () => {
    const { page, problems } = await openPage(url());
    await page.waitForFunction(() => window.skins);
    // Each skin cut by its own region.txt (shapes.css, scoped to its element): the page's
    // background where its picture is transparent.
    const background = 0x010203ff;
    // Which windows each skin's region.txt cuts (the sample skin's has no [Equalizer]).
    const cuts = { one: { main: true, equalizer: false }, two: { main: true, equalizer: true } };
    for (const [root, name] of [["#first", "one"], ["#second", "two"]]) {
      for (const [win, file] of [["main", "window-main.png"], ["equalizer", "window-equalizer.png"]]) {
        const shot = decodePng(await page.locator(`${root} [data-skin-window=${win}]`).screenshot());
        const want = readPng(path.join(moduleDir, name, "classic", file));
        assert.deepEqual([shot.width, shot.height], [want.width, want.height], `${name} ${win}: size`);
        let differ = 0;
        let cut = 0;
        for (let y = 0; y < want.height; ++y) {
          for (let x = 0; x < want.width; ++x) {
            const p = pixel(want, x, y);
            if ((p & 0xff) === 0) ++cut;
            differ += pixel(shot, x, y) !== ((p & 0xff) === 0 ? background : p);
          }
        }
        assert.equal(differ, 0, `${name}: its ${win} window equals its ${file}, shape included`);
        assert.equal(cut > 0, cuts[name][win], `${name}: whether region.txt cuts its ${win} window`);
      }
    }
    // One action, one event, on its own skin only.
    const steps = [
      ["main_play", ["play", null]], ["main_pause", ["pause", null]], ["main_stop", ["stop", null]],
      ["main_prev", ["previous", null]], ["main_next", ["next", null]], ["main_eject", ["eject", null]],
      ["main_shuffle", ["shuffle", true]], ["main_repeat", ["repeat", true]], ["main_eq", ["eq", false]],
      ["main_eq", ["eq", true]], ["main_pl", ["pl", false]], ["main_minimize", ["minimize", null]],
      ["main_close", ["close", { window: "main" }]], ["main_menu", ["menu", null]], ["main_clutter_o", ["clutter", "o"]],
      ["equalizer_on", ["eqon", false]], ["equalizer_auto", ["eqauto", true]], ["equalizer_presets", ["presets", null]],
      ["equalizer_close", ["close", { window: "equalizer" }]], ["main_eq", ["eq", true]],
      ["main_shade", ["collapse", { window: "main", collapsed: true }]],
      ["main_shaded_shade", ["collapse", { window: "main", collapsed: false }]],
    ];
    for (const [element, event] of steps) {
      await page.evaluate(() => { window.events = [[], []]; });
      await clickElement(page, element, "#first");
      assert.deepEqual(await page.evaluate(() => window.events), [[event], []], `${element}`);
    }
    // A slider: one event per value it takes, the other skin's state untouched.
    await page.evaluate(() => { window.events = [[], []]; });
    const thumb = await page.locator('#first [data-element="main_volume_thumb"]').boundingBox();
    await page.mouse.move(thumb.x + 7, thumb.y + 5);
    await page.mouse.down();
    await page.mouse.move(thumb.x + 7 + 51, thumb.y + 5, { steps: 2 });
    await page.mouse.move(thumb.x + 7 + 100, thumb.y + 5);
    await page.mouse.up();
    const volume = await page.evaluate(() => window.events);
    assert.deepEqual(volume[1], []);
    assert.deepEqual(volume[0].at(-1), ["volume", 100]);
    assert.equal(new Set(volume[0].map(([, v]) => v)).size, volume[0].length, "no value told twice");
    const states = await page.evaluate(() => window.skins.map((s) => s.state));
    assert.deepEqual([states[0].volume, states[1].volume, states[1].shuffle, states[1].playing, states[1].eqOn], [100, 78, false, "stop", true]);
    checkNoProblems(problems);
    await page.close();
  });
}

// ---- Cursors -------------------------------------------------------------------------------------

test("each window area shows the skin's cursor, or the one of the area around it", async () => {
  const { page, problems } = await openPage(`${server.base}/two-http.html`);
  await page.waitForFunction(() => window.skins);
  // Which file each element's area takes, by the precedence of the areas (testCursors has no
  // mainmenu, min, winbut, wsnormal, wsposbar, eqnormal or eqclose).
  const expected = {
    main_clutter: "normal", main_play: "normal", main_visualizer: "normal", main_title: "titlebar", main_menu: "titlebar",
    main_minimize: "titlebar", main_shade: "titlebar", main_close: "close", main_title_text: "songname",
    main_volume: "volbal", main_volume_thumb: "volbal", main_balance_thumb: "volbal", main_seek: "posbar",
    main_seek_thumb: "posbar", equalizer_title: "eqtitle", equalizer_shade: "eqtitle", equalizer_close: "eqtitle",
    equalizer_on: "normal", equalizer_graph: "normal", equalizer_preamp: "eqslid", equalizer_band_9_thumb: "eqslid",
    main_shaded_strip: "normal", main_shaded_seek: "posbar", equalizer_shaded_volume_thumb: "eqtitle",
  };
  const cursorOf = (root, name) => page.$eval(`${root} [data-element="${name}"]`, (el) => getComputedStyle(el).cursor);
  for (const [element, file] of Object.entries(expected)) {
    const [x, y] = testCursors[file];
    assert.equal(await cursorOf("#first", element), `url("${server.base}/one/classic/cursors/${file}.png") ${x} ${y}, auto`, element);
    // The second skin has no cursors: the browser's own.
    assert.equal(await cursorOf("#second", element), "auto", `${element} of the skin without cursors`);
  }
  // The cursor pictures load: a 32 x 32 arrow, transparent outside it.
  const normal = readPng(path.join(moduleDir, "one", "classic", "cursors", "normal.png"));
  assert.deepEqual([normal.width, normal.height], [32, 32]);
  assert.equal(pixel(normal, 0, 0) & 0xff, 0xff, "the arrow's tip is drawn");
  assert.equal(pixel(normal, 31, 0) & 0xff, 0, "beside it nothing");
  checkNoProblems(problems);
  await page.close();
});
