// The module's sound path: a page's sound is never lost. An attached element whose sound the page
// may not read (another origin, no CORS) plays through the element itself, its volume slider drives
// media.volume and the page is told (state.audio "element", an `audio` event); the same sound
// asked for with CORS from a server that allows it goes through the audio graph ("graph", the
// analyser hears it). No AudioContext is made before a user's gesture. An element already routed
// through the graph whose source then changes to one that may not be read (which the browser feeds
// the graph as silence) is heard through a stand-in element kept in step, and the page is told.
//
// The pages are served by one loopback server; the sound by two others (other ports, so other
// origins), one of them sending Access-Control-Allow-Origin. Every page counts the AudioContexts
// made and the media element sources asked for, by an init script.
//
// Expects MODULE_DIR as module.test.mjs does.

import { after, afterEach, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { launchChromium } from "./chromium.mjs";
import { serveFolder } from "./static_server.mjs";

const moduleDir = (() => {
  const dir = process.env.MODULE_DIR;
  if (!dir || !fs.statSync(path.join(dir, "assets", "skin-windows.js"), { throwIfNoEntry: false })?.isFile()) {
    throw new Error("MODULE_DIR must name the batch output that tests/browser/run.sh prepares");
  }
  return path.resolve(dir);
})();

// A WAV file: 16-bit stereo at 44.1 kHz, a 440 Hz tone at two thirds of full scale, `seconds` long.
function wav(seconds) {
  const rate = 44100;
  const frames = rate * seconds;
  const b = Buffer.alloc(44 + frames * 4);
  b.write("RIFF", 0, "latin1");
  b.writeUInt32LE(36 + frames * 4, 4);
  b.write("WAVEfmt ", 8, "latin1");
  b.writeUInt32LE(16, 16);
  b.writeUInt16LE(1, 20);
  b.writeUInt16LE(2, 22);
  b.writeUInt32LE(rate, 24);
  b.writeUInt32LE(rate * 4, 28);
  b.writeUInt16LE(4, 32);
  b.writeUInt16LE(16, 34);
  b.write("data", 36, "latin1");
  b.writeUInt32LE(frames * 4, 40);
  for (let i = 0; i < frames; ++i) {
    const v = Math.round(Math.sin((2 * Math.PI * 440 * i) / rate) * 20000);
    b.writeInt16LE(v, 44 + i * 4);
    b.writeInt16LE(v, 46 + i * 4);
  }
  return b;
}

// The page: skin "one" in #player, an <audio> made by the page with ?src and, with ?cors, the
// crossorigin attribute; with ?autoplay a muted <video> instead, which the page plays at once
// (browsers let a page play without a gesture only so); the `audio` events in window.audioEvents.
fs.writeFileSync(path.join(moduleDir, "audio.html"), `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>audio</title><link rel="icon" href="data:,">
<style>body { margin: 0; background: rgb(1, 2, 3); }</style></head>
<body>
<div id="player"></div>
<script type="module">
import { mountSkin } from "./assets/skin-windows.js";
const query = new URLSearchParams(location.search);
const media = document.createElement(query.has("autoplay") ? "video" : "audio");
if (query.has("cors")) media.crossOrigin = "anonymous";
document.body.append(media);
const skin = await mountSkin(document.querySelector("#player"), "one/classic/");
window.audioEvents = [];
skin.on("audio", (detail) => window.audioEvents.push(detail));
skin.attach(media);
if (query.has("src")) media.src = query.get("src");
if (query.has("autoplay")) {
  media.muted = true;
  media.play();
}
window.skin = skin;
window.media = media;
</script>
</body></html>
`);
fs.writeFileSync(path.join(moduleDir, "tone.wav"), wav(6));
const soundDir = fs.mkdtempSync(path.join(os.tmpdir(), "module-audio-"));
fs.writeFileSync(path.join(soundDir, "tone.wav"), wav(6));

// Counts, before any script of the page runs, the AudioContexts made and the media element
// sources asked for.
function countAudio() {
  window.audioCounts = { contexts: 0, sources: 0 };
  // Every media element that was asked to play.
  window.played = [];
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function (...args) {
    if (!window.played.includes(this)) window.played.push(this);
    return play.apply(this, args);
  };
  const Native = window.AudioContext;
  window.AudioContext = class extends Native {
    constructor(...args) {
      super(...args);
      ++window.audioCounts.contexts;
    }
  };
  const source = Native.prototype.createMediaElementSource;
  Native.prototype.createMediaElementSource = function (...args) {
    ++window.audioCounts.sources;
    return source.apply(this, args);
  };
}

let browser;
let pages;
let plain;
let cors;
before(async () => {
  browser = await launchChromium("module-audio-profile-");
  pages = await serveFolder(moduleDir);
  plain = await serveFolder(soundDir);
  cors = await serveFolder(soundDir, { headers: { "access-control-allow-origin": "*" } });
});
after(async () => {
  await browser?.close();
  for (const s of [pages, plain, cors]) s?.server.close();
  fs.rmSync(soundDir, { recursive: true, force: true });
});
const openPages = new Set();
afterEach(async () => {
  for (const page of openPages) await page.close();
  openPages.clear();
});

async function openAudioPage(query) {
  const page = await browser.context.newPage();
  openPages.add(page);
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.addInitScript(countAudio);
  await page.goto(`${pages.base}/audio.html?${new URLSearchParams(query)}`, { waitUntil: "load" });
  await page.waitForFunction(() => window.skin);
  await page.waitForFunction(() => window.media.readyState >= 1, null, { timeout: 10000 });
  return { page, errors };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function until(check, what, tries = 200) {
  for (let i = 0; i < tries; ++i) {
    if (await check()) return;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

async function clickElement(page, name) {
  const box = await page.locator(`[data-element="${name}"]`).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}
const counts = (page) => page.evaluate(() => ({ ...window.audioCounts }));
const playedPast = (page, t) => until(() => page.evaluate((at) => window.media.currentTime > at, t), `playback past ${t} s`);

// The graph's analyser: whether it hears more than silence.
const graphHears = (page) => page.evaluate(() => {
  const bytes = new Uint8Array(1024);
  window.skin.audio.analyser.getByteTimeDomainData(bytes);
  return Math.max(...bytes) - Math.min(...bytes) > 40;
});

// The volume slider set by a click at `p` pixels along its travel (the thumb's centre at the
// track's left + 7 + p in window pixels; a travel of 51).
async function clickVolumeAt(page, p) {
  const box = await page.locator('[data-skin-window="main"]').boundingBox();
  await page.mouse.click(box.x + 107 + 7 + p, box.y + 63);
}

test("mounting and attaching make no AudioContext; the first click on play makes one, which hears the sound", async () => {
  const { page, errors } = await openAudioPage({ src: "tone.wav" });
  assert.deepEqual(await counts(page), { contexts: 0, sources: 0 }, "nothing before a gesture");
  assert.equal(await page.evaluate(() => window.skin.state.audio), "graph", "a same-origin sound may be read");
  await clickElement(page, "main_play");
  await playedPast(page, 0.3);
  assert.deepEqual(await counts(page), { contexts: 1, sources: 1 });
  await until(() => graphHears(page), "the tone in the analyser");
  await clickElement(page, "main_stop");
  await clickElement(page, "main_play");
  assert.deepEqual(await counts(page), { contexts: 1, sources: 1 }, "one graph for the element's life");
  assert.deepEqual(await page.evaluate(() => window.audioEvents), [], "nothing to tell");
  assert.deepEqual(errors, []);
});

test("a play that no gesture started makes no AudioContext; the next click on the skin makes it", async () => {
  const { page, errors } = await openAudioPage({ src: "tone.wav", autoplay: "" });
  await playedPast(page, 0.3);
  assert.equal(await page.evaluate(() => window.skin.state.playing), "play");
  assert.deepEqual(await counts(page), { contexts: 0, sources: 0 });
  // Until then the volume is the element's.
  await page.evaluate(() => window.skin.set({ volume: 50 }));
  assert.equal(await page.evaluate(() => window.media.volume), 0.5);
  // A click on the volume slider: a gesture, the graph, and the volume in it.
  await clickVolumeAt(page, 17);
  assert.deepEqual(await counts(page), { contexts: 1, sources: 1 });
  assert.deepEqual(await page.evaluate(() => [window.skin.state.volume, window.media.volume, window.skin.audio.volume.gain.value]),
    [33, 1, Math.fround(0.33)]);
  assert.equal(await page.evaluate(() => window.skin.audio.context.state), "running");
  assert.deepEqual(errors, []);
});

// Where the sound comes from -> the path it takes.
const cases = [
  { name: "another origin without CORS", server: () => plain, query: {}, audio: "element" },
  { name: "another origin asked with CORS, allowed", server: () => cors, query: { cors: "" }, audio: "graph" },
];
for (const c of cases) {
  test(`a sound from ${c.name} goes through the ${c.audio === "graph" ? "audio graph" : "element itself"}`, async () => {
    const { page, errors } = await openAudioPage({ src: `${c.server().base}/tone.wav`, ...c.query });
    assert.equal(await page.evaluate(() => window.skin.state.audio), c.audio);
    await clickElement(page, "main_play");
    await playedPast(page, 0.3);
    const events = await page.evaluate(() => window.audioEvents);
    if (c.audio === "element") {
      assert.equal((await counts(page)).sources, 0, "never routed through Web Audio");
      assert.equal(await page.evaluate(() => window.skin.audio), null, "no nodes");
      assert.equal(events.length, 1, "told once");
      assert.equal(events[0].audio, "element");
      assert.equal(typeof events[0].reason, "string");
      // The volume slider drives the element, the visualizer stays empty.
      for (const [p, volume] of [[51, 100], [17, 33], [0, 0]]) {
        await clickVolumeAt(page, p);
        assert.deepEqual(await page.evaluate(() => [window.skin.state.volume, window.media.volume]), [volume, volume / 100]);
      }
      await sleep(200);
      const drawn = await page.evaluate(() => {
        const canvas = document.querySelector("#player canvas");
        return canvas.hidden ? 0 : canvas.getContext("2d").getImageData(0, 0, 76, 16).data.filter((v, i) => i % 4 === 3 && v).length;
      });
      assert.equal(drawn, 0, "nothing in the visualizer");
    } else {
      assert.deepEqual(await counts(page), { contexts: 1, sources: 1 });
      assert.deepEqual(events, []);
      await until(() => graphHears(page), "the tone in the analyser");
    }
    assert.ok(await page.evaluate(() => !window.media.paused && !window.media.muted), "still playing");
    assert.deepEqual(errors, []);
  });
}

test("a routed element whose source changes to one that may not be read is heard through a stand-in; back, the graph again", async () => {
  const { page, errors } = await openAudioPage({ src: "tone.wav" });
  await clickElement(page, "main_play");
  await until(() => page.evaluate(() => window.skin.audio !== null), "the graph");
  await until(() => graphHears(page), "the tone in the analyser");
  const other = `${plain.base}/tone.wav`;
  await page.evaluate((src) => { window.media.src = src; window.media.play(); }, other);
  await playedPast(page, 1);
  // What Chromium does: the element keeps playing, but feeds the graph silence.
  assert.equal(await graphHears(page), false, "the browser feeds the graph zeros");
  assert.equal(await page.evaluate(() => window.skin.state.audio), "element");
  const events = await page.evaluate(() => window.audioEvents);
  assert.equal(events.length, 1);
  assert.equal(events[0].audio, "element");
  assert.match(events[0].reason, /origin/);
  // Another element, never routed, plays the same sound in step, at the slider's volume.
  const standIns = () => page.evaluate(() => window.played.filter((m) => m !== window.media).map((m) => ({
    src: m.currentSrc, playing: !m.paused, drift: Math.abs(m.currentTime - window.media.currentTime), volume: m.volume })));
  await until(async () => (await standIns()).some((m) => m.playing && m.drift < 0.3), "a stand-in in step");
  assert.equal((await counts(page)).sources, 1, "the stand-in is not routed");
  await clickVolumeAt(page, 17);
  const [twin] = (await standIns()).filter((m) => m.playing);
  assert.deepEqual([twin.src, twin.volume], [other, 0.33]);
  // Paused with the element.
  await page.evaluate(() => window.media.pause());
  await until(async () => (await standIns()).every((m) => !m.playing), "the stand-in paused");
  // A source that may be read: the graph hears it again, the stand-in is gone, the page is told.
  await page.evaluate(() => { window.media.src = "tone.wav"; window.media.play(); });
  await until(() => graphHears(page), "the tone again");
  assert.equal(await page.evaluate(() => window.skin.state.audio), "graph");
  assert.deepEqual((await page.evaluate(() => window.audioEvents)).map((e) => e.audio), ["element", "graph"]);
  assert.ok((await standIns()).every((m) => !m.playing));
  assert.deepEqual(await counts(page), { contexts: 1, sources: 1 });
  assert.deepEqual(errors, []);
});
