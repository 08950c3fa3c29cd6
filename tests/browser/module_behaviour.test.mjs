// What the module skin-windows-global.js promises the running displays and the sound, each case
// worked out here from the display rules, in pages the test writes beside a batch's output:
// - paused, the time shows for the first second after the pause, hides for the next, and so on,
//   from the pause on (the phase, not only the period), however the pause comes;
// - a song title of 31 characters or more scrolls one cell a step, one of 30 stands still
//   (characters, not UTF-16 units);
// - kbps and khz spell every row of their tables, while playing and paused, and nothing stopped;
// - the oscilloscope draws each point's run in the colour of the point's row, top to bottom;
// - a spectrum bar falls 0.75 pixel a frame and jumps up at once;
// - balance pans the sound: the channel levels reaching the output, measured;
// - the equalizer on the way to the output: a low shelf, eight peaking filters, a high shelf, at
//   60 Hz ... 16 kHz;
// - attach(b) after attach(a) lets go of a: its events no longer move the windows, the buttons no
//   longer drive it;
// - mounted, every sheet is loaded before the windows show; idle, the skin asks for no animation
//   frames.
// The displays run on a clock of the test's: an init script replaces performance.now and
// requestAnimationFrame, so that one call draws one frame at a given time, whatever the machine's
// speed; the visualizer's samples come from the test through the analyser the module reads.
//
// Expects MODULE_DIR, the batch output that tests/browser/run.sh prepares (skin "two" has
// viscolor.txt colours that all differ).

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { launchChromium } from "./chromium.mjs";
import { makeSound } from "./page_sound.mjs";
import { serveFolder } from "./static_server.mjs";

const moduleDir = (() => {
  const dir = process.env.MODULE_DIR;
  if (!dir || !fs.statSync(path.join(dir, "assets", "skin-windows-global.js"), { throwIfNoEntry: false })?.isFile()) {
    throw new Error("MODULE_DIR must name the batch output that tests/browser/run.sh prepares");
  }
  return path.resolve(dir);
})();

// ---- The page and its clock ---------------------------------------------------------------------

const pageFile = path.join(moduleDir, "behaviour.html");
fs.writeFileSync(pageFile, `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>behaviour</title><link rel="icon" href="data:,"></head>
<body>
<div id="player"></div>
<audio id="a"></audio><audio id="b"></audio>
<script>${makeSound}</script>
<script src="assets/skin-windows-global.js"></script>
<script>
window.mounted = SkinWindows.mountSkin(document.querySelector("#player"), "two/classic/").then((skin) => { window.skin = skin; });
</script>
</body></html>
`);

// The page's clock stands still until frameAt(t) moves it to t ms and runs one animation frame.
// While window.samples is set, every analyser hands out those bytes as its latest samples.
const testClock = () => {
  let now = 0;
  let next = 0;
  let queue = new Map();
  performance.now = () => now;
  window.requestAnimationFrame = (fn) => { queue.set(++next, fn); return next; };
  window.cancelAnimationFrame = (id) => { queue.delete(id); };
  window.framesAsked = () => queue.size;
  window.frameAt = (t) => {
    now = t;
    const due = [...queue.values()];
    queue = new Map();
    for (const fn of due) fn(now);
  };
  const read = AnalyserNode.prototype.getByteTimeDomainData;
  AnalyserNode.prototype.getByteTimeDomainData = function (array) {
    if (window.samples) array.set(window.samples);
    else read.call(this, array);
  };
};

// Every connection between audio nodes is noted; whatever reaches the output also feeds two
// analysers, one per channel, whose levels (root mean square) window.levels() gives.
const audioProbe = () => {
  const connect = AudioNode.prototype.connect;
  window.connections = [];
  AudioNode.prototype.connect = function (target, ...rest) {
    window.connections.push([this, target]);
    if (target instanceof AudioDestinationNode && !window.levels) {
      const splitter = this.context.createChannelSplitter(2);
      const channels = [this.context.createAnalyser(), this.context.createAnalyser()];
      connect.call(this, splitter);
      channels.forEach((a, i) => connect.call(splitter, a, i));
      window.levels = () => channels.map((a) => {
        const d = new Float32Array(a.fftSize);
        a.getFloatTimeDomainData(d);
        return Math.sqrt(d.reduce((sum, v) => sum + v * v, 0) / d.length);
      });
    }
    return connect.call(this, target, ...rest);
  };
};

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let browser;
before(async () => { browser = await launchChromium("module-behaviour-profile-"); });
after(async () => { await browser?.close(); });

async function openPage(initScript, { url = pathToFileURL(pageFile).href, watch = async () => {}, waitUntil = "load" } = {}) {
  const page = await browser.context.newPage();
  await watch(page);
  const problems = [];
  page.on("requestfailed", (r) => {
    // The media element may drop a request for a sound it no longer needs.
    if (!(r.url().startsWith("blob:") && r.failure()?.errorText === "net::ERR_ABORTED")) problems.push(`${r.url()} ${r.failure()?.errorText}`);
  });
  page.on("console", (m) => { if (m.type() === "error") problems.push(m.text()); });
  page.on("pageerror", (e) => problems.push(String(e)));
  await page.addInitScript(initScript);
  await page.goto(url, { waitUntil });
  await page.evaluate(() => window.mounted);
  return { page, problems };
}

async function clickElement(page, name) {
  const box = await page.locator(`[data-element="${name}"]`).first().boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}
// An element's sprite (its class skin_<sprite>), or null.
const spriteSource = `(el) => [...el.classList].filter((c) => c.startsWith("skin_") && !c.startsWith("skin_at_"))
  .map((c) => c.slice(5)).join(" ") || null`;
const spriteOf = (page, name) => page.$eval(`[data-element="${name}"]`, (el, source) => eval(source)(el), spriteSource);
const cellsOf = (page, name) => page.$$eval(`[data-element="${name}"] > *`, (els) => els.map((e) => e.className || null));
const frameAt = (page, t) => page.evaluate((ms) => window.frameAt(ms), t);

// text.bmp's cell of a character of the texts below.
const cellNames = { " ": "space", ".": "period", "(": "lparen", ")": "rparen", ":": "colon", "-": "minus", "!": "bang", "*": "star" };
const cellOf = (ch) => `skin_text_${/^[a-z0-9]$/i.test(ch) ? ch.toLowerCase() : cellNames[ch] ?? "space"}`;
const cellsFor = (text, count) => Array.from({ length: count }, (_, i) => cellOf(Array.from(text)[i] ?? " "));

// ---- What a skin asks of its page ---------------------------------------------------------------

describe("what a mounted skin asks of its page", () => {
  let served;
  before(async () => { served = await serveFolder(moduleDir); });
  after(() => { served?.server.close(); });

  test("every sheet classic.css names is loaded before mountSkin resolves, also one that comes late", async () => {
    // Served, with eq_ex.png (which no window shows before a press) held back for a while.
    const loaded = [];
    // The page's load event waits for the pictures too: the test waits for the mount alone.
    const { page, problems } = await openPage(() => {}, {
      url: `${served.base}/behaviour.html`,
      waitUntil: "domcontentloaded",
      watch: async (p) => {
        p.on("requestfinished", (r) => loaded.push(r.url().split("/").pop()));
        await p.route("**/eq_ex.png", async (route) => {
          await sleep(1500);
          await route.continue();
        });
      },
    });
    const css = fs.readFileSync(path.join(moduleDir, "two", "classic", "classic.css"), "utf8");
    const sheets = [...new Set([...css.matchAll(/url\("([^"]+\.png)"\)/g)].map((m) => m[1]))].sort();
    assert.ok(sheets.includes("eq_ex.png") && sheets.includes("pledit.png"), sheets.join());
    // Loaded by the time the skin was mounted (openPage waits for that and no longer).
    assert.deepEqual(sheets.filter((sheet) => !loaded.includes(sheet)), []);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("idle, it asks for no animation frames; playing, paused or with a scrolling title it does", async () => {
    const { page, problems } = await openPage(testClock);
    let t = 1000;
    // Frames asked for after the change and one frame drawn.
    const framesAfter = async (changes) => {
      await page.evaluate((c) => window.skin.set(c), changes);
      await frameAt(page, (t += 16));
      return page.evaluate(() => window.framesAsked());
    };
    assert.equal(await framesAfter({}), 0, "mounted, stopped");
    assert.equal(await framesAfter({ playing: "play", duration: 100 }), 1, "playing");
    assert.equal(await framesAfter({ playing: "pause" }), 1, "paused");
    assert.equal(await framesAfter({ playing: "stop" }), 0, "stopped again");
    assert.equal(await framesAfter({ title: "A title long enough to scroll by" }), 1, "a title that scrolls");
    assert.equal(await framesAfter({ title: "Short" }), 0, "a title that stands still");
    assert.deepEqual(problems, []);
    await page.close();
  });
});

// ---- Displays on the test's clock ---------------------------------------------------------------

describe("the displays, frame by frame on the test's clock", () => {
  let page;
  let problems;
  let clock = 10000;  // ms; every case starts later than the last
  before(async () => {
    ({ page, problems } = await openPage(testClock));
    // An element attached and told it plays: the module builds its audio graph, whose analyser
    // then hands out window.samples.
    await page.evaluate(() => {
      const a = document.querySelector("#a");
      window.skin.attach(a);
      a.dispatchEvent(new Event("play"));
    });
    assert.notEqual(await page.evaluate(() => window.skin.audio), null, "the audio graph");
  });
  after(async () => {
    assert.deepEqual(problems, [], "no failed request, no console error");
    await page?.close();
  });

  test("paused, the time shows for the first second after the pause, hides for the next, and so on", async () => {
    // Whether the time shows in a frame drawn at each time: 01:15, or nothing.
    const shownAt = async (times) => (await page.evaluate(([ts, sprite]) => ts.map((t) => {
      window.frameAt(t);
      return [1, 2, 3, 4].map((i) => eval(sprite)(document.querySelector(`[data-element="main_time_${i}"]`)));
    }), [times, spriteSource])).map((digits) => {
      if (digits.every((d) => d === null)) return false;
      assert.deepEqual(digits, ["nums_ex_0", "nums_ex_1", "nums_ex_1", "nums_ex_5"], "01:15 when shown");
      return true;
    });
    // The ways a pause comes; each case pauses at an instant of its own, some a whole odd number of
    // seconds after the page's zero plus a part, so that a blink counted from anything but the pause
    // would show the opposite phase.
    const pauses = [
      ["skin.set", 13200, () => page.evaluate(() => window.skin.set({ playing: "pause" }))],
      ["the pause button", 20700, () => clickElement(page, "main_pause")],
      ["the element's pause event", 31450, () => page.evaluate(() => document.querySelector("#a").dispatchEvent(new Event("pause")))],
      ["skin.set again, one second later", 36450, () => page.evaluate(() => window.skin.set({ playing: "pause" }))],
    ];
    // ms after the pause -> shown
    const phases = [[0, true], [500, true], [999, true], [1000, false], [1500, false], [1999, false], [2000, true],
      [2500, true], [2999, true], [3000, false], [3500, false], [4500, true]];
    for (const [how, at, pause] of pauses) {
      // Playing (after the last case left the time hidden): shown.
      await frameAt(page, at - 300);
      await page.evaluate(() => window.skin.set({ playing: "play", elapsed: 75, duration: 200 }));
      assert.deepEqual(await shownAt([at - 200, at]), [true, true], `${how}: shown while playing`);
      await pause();
      assert.equal(await page.evaluate(() => window.skin.state.playing), "pause", how);
      await page.evaluate(() => window.skin.set({ elapsed: 75 }));
      const shown = await shownAt(phases.map(([ms]) => at + ms));
      phases.forEach(([ms, want], i) => assert.equal(shown[i], want, `${how}: ${ms} ms after the pause`));
      clock = at + 5000;
    }
  });

  test("a title of 31 characters or more scrolls a cell every 220 ms; one of 30 stands still", async () => {
    // title, track (the current track's index), duration -> the text shown (its length in
    // characters ends each name)
    const cases = [
      ["Twenty-one characters", 0, 187, "1. Twenty-one characters (3:07)"],         // 31
      ["Twenty characters!!!", 0, 187, "1. Twenty characters!!! (3:07)"],           // 30
      ["Title of twenty-four chs", 9, null, "10. Title of twenty-four chs ()"],    // 31
      ["Title of twenty-three c", 9, null, "10. Title of twenty-three c ()"],      // 30
      ["Clef \u{1D11E} twenty chars!", 0, 187, "1. Clef \u{1D11E} twenty chars! (3:07)"],  // 30, 31 UTF-16 units
      ["Ten minutes long!!!", 0, 600, "1. Ten minutes long!!! (10:00)"],            // 30
      ["Ten minutes long!!!!", 0, 600, "1. Ten minutes long!!!! (10:00)"],          // 31
    ];
    for (const [title, track, duration, text] of cases) {
      const length = Array.from(text).length;
      assert.ok(length === 30 || length === 31, `${text}: the case's length`);
      await page.evaluate((s) => window.skin.set(s), { title, track, duration });
      // Frames in the middle of the 220-ms steps.
      const base = (Math.ceil(clock / 220) + 1) * 220 + 110;
      const seen = await page.evaluate((times) => times.map((t) => {
        window.frameAt(t);
        return [...document.querySelectorAll('[data-element="main_title_text"] > *')].map((e) => e.className || null);
      }), Array.from({ length: 12 }, (_, k) => base + 220 * k));
      clock = base + 220 * 12;
      if (length < 31) {
        for (const [k, cells] of seen.entries()) assert.deepEqual(cells, cellsFor(text, 31), `"${text}" stands still, step ${k}`);
        continue;
      }
      const strip = [...Array.from(text), ..."  ***  ", ...Array.from(text)];
      const period = length + 7;
      const offsetOf = (cells) => {
        for (let o = 0; o < period; ++o) if (cellsFor(strip.slice(o).join(""), 31).join() === cells.join()) return o;
        return -1;
      };
      const first = offsetOf(seen[0]);
      assert.ok(first >= 0, `"${text}": the cells show the strip`);
      for (const [k, cells] of seen.entries()) assert.equal(offsetOf(cells), (first + k) % period, `"${text}" scrolls, step ${k}`);
    }
  });

  test("kbps and khz spell every row of their tables, while playing and paused; stopped, nothing", async () => {
    // value -> the cells, left to right
    const kbps = [[0, "  0"], [8, "  8"], [64, " 64"], [99.5, "100"], [100, "100"], [101, "101"], [128, "128"], [320, "320"],
      [999, "999"], [1000, "10H"], [1411, "14H"], [9999, "99H"], [10000, " 1C"], [12000, " 1C"], [99999, " 9C"], [null, "  0"]];
    const khz = [[0, " 0"], [8, " 8"], [10, " 1"], [11, "11"], [22.05, "22"], [44.1, "44"], [48, "48"], [96, "96"], [99, "99"],
      [100, "00"], [176.4, "76"], [192, "92"], [null, " 0"]];
    for (const playing of ["play", "pause"]) {
      await page.evaluate((p) => window.skin.set({ playing: p }), playing);
      for (const [key, table, count] of [["kbps", kbps, 3], ["khz", khz, 2]]) {
        const cells = await page.evaluate(([k, values]) => values.map((v) => {
          window.skin.set({ [k]: v });
          return [...document.querySelectorAll(`[data-element="main_${k}"] > *`)].map((e) => e.className || null);
        }), [key, table.map(([v]) => v)]);
        table.forEach(([value, text], i) => assert.deepEqual(cells[i], cellsFor(text, count), `${playing}: ${key} ${value}`));
      }
    }
    await page.evaluate(() => window.skin.set({ playing: "stop", kbps: 128, khz: 44 }));
    assert.deepEqual([...await cellsOf(page, "main_kbps"), ...await cellsOf(page, "main_khz")], Array(5).fill(null), "stopped");
  });

  // ---- The visualizer, from samples of the test's ----------------------------------------------

  // The colours of viscolor.txt by number, as classic.css gives them.
  const css = fs.readFileSync(path.join(moduleDir, "two", "classic", "classic.css"), "utf8");
  const visColours = new Map([...css.matchAll(/--skin-vis-(\d+): #([0-9A-F]{6});/g)].map((m) => [m[2].toLowerCase(), Number(m[1])]));
  // Frames 16 ms apart on the clock, frame i fed the samples kinds[order[i]]: the expanded canvas
  // of each, 16 rows of 76 colour numbers (null: transparent, "?": a colour not in viscolor.txt).
  const drawFrames = async (kinds, order) => {
    const start = clock;
    clock += 16 * order.length;
    return page.evaluate(([samples, indices, t0, colours]) => {
      const number = new Map(colours);
      const canvas = document.querySelector("#player canvas").getContext("2d");
      const bytes = samples.map((s) => Uint8Array.from(s));
      return indices.map((k, i) => {
        window.samples = bytes[k];
        window.frameAt(t0 + 16 * (i + 1));
        const data = canvas.getImageData(0, 0, 76, 16).data;
        return Array.from({ length: 16 }, (_, y) => Array.from({ length: 76 }, (_, x) => {
          const p = data.slice(4 * (76 * y + x), 4 * (76 * y + x) + 4);
          if (p[3] === 0) return null;
          return number.get([...p.slice(0, 3)].map((v) => v.toString(16).padStart(2, "0")).join("")) ?? "?";
        }));
      });
    }, [kinds, order, start, [...visColours]]);
  };
  // c0 everywhere, c1 dots at even columns of odd rows.
  const background = () => Array.from({ length: 16 }, (_, y) => Array.from({ length: 76 }, (_, x) => (y % 2 === 1 && x % 2 === 0 && x < 75 ? 1 : 0)));

  test("the oscilloscope draws each point's run in the colour of the point's row, top to bottom", async () => {
    assert.equal(visColours.size, 24, "skin two's 24 colours all differ");
    await page.evaluate(() => window.skin.set({ playing: "play", visMode: "oscilloscope" }));
    // The colour of each value row y (0 at the top).
    const rowColour = [21, 21, 20, 20, 19, 19, 18, 18, 19, 19, 20, 20, 21, 21, 22, 22];
    // The picture of a trace: point j is sample 7j, at value row y = round(v / 8) - 9 (clamped to
    // 0..15), drawn 2 rows lower; each column's run joins the previous point's row to its own.
    const expected = (samples) => {
      const picture = background();
      let previous = null;
      for (let j = 0; j < 75; ++j) {
        const y = Math.min(15, Math.max(0, Math.floor(samples[7 * j] / 8 + 0.5) - 9));
        const row = y + 2;
        const [from, to] = previous === null || row === previous ? [row, row] : row < previous ? [row, previous] : [previous + 1, row];
        for (let r = from; r <= Math.min(to, 15); ++r) picture[r][j] = rowColour[y];
        previous = row;
      }
      return picture;
    };
    const flat = (v) => Array(1024).fill(v);
    // Two levels, changing at point 40: a run up, or a run down, in the colour of its end.
    const step = (v1, v2) => Array.from({ length: 1024 }, (_, i) => (i < 7 * 40 ? v1 : v2));
    const cases = [
      // A flat trace on every value row: v = 8 (y + 9), and the half-way values rounding up.
      ...Array.from({ length: 16 }, (_, y) => [`flat on value row ${y}`, flat(8 * (y + 9))]),
      ["flat at 128 (silence)", flat(128)], ["flat at 76, rounding up to row 1", flat(76)], ["flat at 0", flat(0)], ["flat at 255", flat(255)],
      ["down from row 1 to row 12", step(80, 168)], ["up from row 12 to row 1", step(168, 80)],
      ["up from row 9 to row 6", step(144, 120)], ["down to row 15, off the canvas", step(96, 192)],
    ];
    const pictures = await drawFrames(cases.map(([, samples]) => samples), cases.map((_, i) => i));
    for (const [i, [name, samples]] of cases.entries()) {
      const want = expected(samples);
      for (let r = 0; r < 16; ++r) assert.deepEqual(pictures[i][r], want[r], `${name}: row ${r}`);
    }
  });

  test("a spectrum bar falls 0.75 pixel a frame and jumps up at once", async () => {
    await page.evaluate(() => window.skin.set({ playing: "play", visMode: "spectrum" }));
    const silence = Array(1024).fill(128);
    // A loud tone at bin 100: some bars at their cap (level 15).
    const loud = Array.from({ length: 1024 }, (_, i) => 128 + Math.round(127 * Math.sin((2 * Math.PI * 100 * i) / 1024)));
    // A bar's drawn height: the rows from the bottom up in their own row's colour (c3 .. c15).
    const heights = (picture) => Array.from({ length: 19 }, (_, k) => {
      let h = 0;
      while (h < 13 && picture[15 - h][4 * k + 1] === 15 - h) ++h;
      return h;
    });
    // Level F shows round(F) - 2 rows.
    const drawn = (f) => Math.max(0, Math.floor(f + 0.5) - 2);
    const [quiet, first] = (await drawFrames([silence, loud], [...Array(60).fill(0), 1])).slice(-2);
    assert.deepEqual(heights(quiet), Array(19).fill(0), "silence: no bar");
    const hit = heights(first);
    const full = hit.flatMap((h, k) => (h === 13 ? [k] : []));
    assert.ok(full.length > 0, `bars at full height at once: ${hit}`);
    // Silence from here: each frame 0.75 lower, then the tone again after 8 frames (level 9): back
    // to the top in one frame, and falling again.
    const sequence = [...Array(8).fill(0), 1, ...Array(22).fill(0)];
    const pictures = await drawFrames([silence, loud], sequence);
    let level = 15;
    for (const [n, kind] of sequence.entries()) {
      level = kind === 1 ? 15 : Math.max(0, level - 0.75);
      const h = heights(pictures[n]);
      for (const k of full) assert.equal(h[k], drawn(level), `bar ${k}, frame ${n + 1}: level ${level}`);
    }
  });
});

// ---- The sound -------------------------------------------------------------------------------------

// Polls until check() holds; the sound runs in real time, so a change reaches the output some time
// after it is made.
async function until(check, what, tries = 600) {
  for (let i = 0; i < tries; ++i) {
    if (await check()) return;
    await sleep(25);
  }
  throw new Error(`timed out waiting for ${typeof what === "function" ? what() : what}`);
}

describe("the sound of an attached element", () => {
  let page;
  let problems;
  before(async () => {
    ({ page, problems } = await openPage(audioProbe));
    await page.evaluate(() => {
      const a = document.querySelector("#a");
      a.src = makeSound(8);
      a.loop = true;
      window.skin.attach(a);
    });
    await clickElement(page, "main_play");
    await until(() => page.evaluate(() => window.levels !== undefined && window.levels().some((l) => l > 0.01)), "sound at the output");
  });
  after(async () => {
    assert.deepEqual(problems, [], "no failed request, no console error");
    await page?.close();
  });

  test("balance pans the sound: -100 fully left, 0 in the middle, +100 fully right", async () => {
    // The tone is the same in both channels; a stereo panner at p <= 0 gives left = L + R cos(x pi/2),
    // right = R sin(x pi/2) with x = p + 1, and the mirror image above 0.
    const rightOverLeft = (b) => {
      const x = Math.abs(b) / 100;
      const far = Math.sin(((1 - x) * Math.PI) / 2);
      const near = 1 + Math.cos(((1 - x) * Math.PI) / 2);
      return b <= 0 ? far / near : near / far;
    };
    const cases = [-100, 0, 100, -50, 50, 0];
    for (const balance of cases) {
      await page.evaluate((b) => window.skin.set({ balance: b }), balance);
      let left;
      let right;
      const matches = async () => {
        [left, right] = await page.evaluate(() => window.levels());
        if (Math.max(left, right) < 0.01) return false;
        if (balance === -100) return right < 1e-4;
        if (balance === 100) return left < 1e-4;
        return Math.abs(right / left - rightOverLeft(balance)) < 0.02;
      };
      await until(matches, () => `the channel levels of balance ${balance} (last seen: left ${left}, right ${right})`);
    }
    // The balance slider, dragged to its left end.
    const box = await page.locator('[data-element="main_balance_thumb"]').boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x - 60, box.y + box.height / 2, { steps: 3 });
    await page.mouse.up();
    assert.equal(await page.evaluate(() => window.skin.state.balance), -100);
    await until(async () => {
      const [left, right] = await page.evaluate(() => window.levels());
      return left > 0.01 && right < 1e-4;
    }, "the sound fully left after the drag");
  });

  test("the way to the output goes through a low shelf, eight peaking filters and a high shelf, 60 Hz ... 16 kHz", async () => {
    const chain = await page.evaluate(() => {
      const source = window.connections.find(([from]) => from instanceof MediaElementAudioSourceNode)[0];
      // Every path from the element's source to the output, as its filters.
      const paths = [];
      const walk = (node, filters, seen) => {
        if (node instanceof AudioDestinationNode) { paths.push(filters); return; }
        if (seen.has(node)) return;
        const own = node instanceof BiquadFilterNode ? [...filters, [node.type, node.frequency.value]] : filters;
        for (const [from, to] of window.connections) if (from === node) walk(to, own, new Set([...seen, node]));
      };
      walk(source, [], new Set());
      return paths;
    });
    const hertz = [60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000];
    const want = hertz.map((hz, i) => [i === 0 ? "lowshelf" : i === 9 ? "highshelf" : "peaking", hz]);
    assert.deepEqual(chain, [want], "one way to the output, through the ten filters in order");
  });
});

describe("attaching another element", () => {
  test("attach(b) after attach(a) lets go of a: its events no longer move the windows, the buttons no longer drive it", async () => {
    const { page, problems } = await openPage(() => {});
    await page.evaluate(async () => {
      const [a, b] = ["#a", "#b"].map((id) => document.querySelector(id));
      a.src = makeSound(8);
      b.src = makeSound(4);
      await Promise.all([a, b].map((e) => (e.readyState >= 1 ? null : new Promise((resolve) => e.addEventListener("loadedmetadata", resolve)))));
      window.skin.attach(a);
      window.skin.attach(b);
    });
    const look = () => page.evaluate(() => [window.skin.state.playing, window.skin.state.duration, window.skin.state.elapsed]);
    assert.deepEqual(await look(), ["stop", 4, 0], "the windows follow b");
    // a's events: a seek, and a play told by a.
    await page.evaluate(async () => {
      const a = document.querySelector("#a");
      const seeked = new Promise((resolve) => a.addEventListener("seeked", resolve, { once: true }));
      a.currentTime = 5;
      await seeked;
      a.dispatchEvent(new Event("play"));
    });
    assert.deepEqual(await look(), ["stop", 4, 0], "a's events move nothing");
    assert.equal(await spriteOf(page, "main_play_state"), "playpaus_stop");
    assert.equal(await spriteOf(page, "main_time_1"), null, "the time stays hidden");
    // The buttons: play and stop drive b only.
    await clickElement(page, "main_play");
    await until(() => page.evaluate(() => !document.querySelector("#b").paused), "b playing");
    assert.deepEqual(await page.evaluate(() => [document.querySelector("#a").paused, document.querySelector("#a").currentTime]), [true, 5], "a after play");
    await clickElement(page, "main_stop");
    await until(() => page.evaluate(() => document.querySelector("#b").paused), "b stopped");
    assert.deepEqual(await page.evaluate(() => [document.querySelector("#a").paused, document.querySelector("#a").currentTime]), [true, 5], "a after stop");
    assert.deepEqual(problems, [], "no failed request, no console error");
    await page.close();
  });
});
