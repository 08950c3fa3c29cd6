// The example page examples/little-player/ in a batch's output folder, opened from disk: it makes
// its tunes, lists them, mounts the skin it is asked for, plays the first tune from the skin's play
// button, goes to the next one on the skin's next button and on the end of a tune, and shows each
// tune's name and index in the skin's state.
//
// Expects MODULE_DIR (see module.test.mjs).

import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { launchChromium } from "./chromium.mjs";

const root = path.resolve(import.meta.dirname, "../..");
const moduleDir = process.env.MODULE_DIR && path.resolve(process.env.MODULE_DIR);
if (!moduleDir || !fs.existsSync(path.join(moduleDir, "assets", "skin-windows-global.js"))) {
  throw new Error("MODULE_DIR must name the batch output that tests/browser/run.sh prepares");
}

let browser;
let pageDir;
before(async () => {
  browser = await launchChromium("little-player-profile-");
  // Beside the skins and assets/, as the page's comment says to place it.
  pageDir = fs.mkdtempSync(path.join(moduleDir, "little-player-"));
  fs.cpSync(path.join(moduleDir, "assets"), path.join(pageDir, "assets"), { recursive: true });
  fs.cpSync(path.join(moduleDir, "two"), path.join(pageDir, "two"), { recursive: true });
  for (const file of ["index.html", "player.js"]) fs.copyFileSync(path.join(root, "examples", "little-player", file), path.join(pageDir, file));
});
after(async () => {
  await browser?.close();
});

async function clickElement(page, name) {
  const box = await page.locator(`[data-element="${name}"]`).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

test("the little player plays its own tunes one after another through the skin", async () => {
  const page = await browser.context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  await page.goto(`${pathToFileURL(path.join(pageDir, "index.html")).href}?skin=two`);
  await page.waitForFunction(() => window.littlePlayer);
  const listed = await page.$$eval("#tunes li", (items) => items.map((li) => [li.textContent, li.hasAttribute("aria-current")]));
  assert.deepEqual(listed.map(([, current]) => current), [true, false, false]);
  const names = listed.map(([name]) => name);
  assert.equal(new Set(names).size, 3);
  const state = () => page.evaluate(() => {
    const { skin, audio } = window.littlePlayer;
    return { ...skin.state, time: audio.currentTime, duration: audio.duration, paused: audio.paused };
  });
  assert.deepEqual(await page.evaluate(() => window.littlePlayer.skin.mainWindow.closest("#player") !== null), true);
  let now = await state();
  assert.deepEqual([now.title, now.track, now.playing], [names[0], 0, "stop"]);

  await clickElement(page, "main_play");
  await page.waitForFunction(() => window.littlePlayer.audio.currentTime > 0.2);
  now = await state();
  assert.deepEqual([now.playing, now.paused], ["play", false]);
  assert.ok(now.duration > 2 && now.duration < 10, `a short tune: ${now.duration} s`);

  await clickElement(page, "main_next");
  await page.waitForFunction(() => window.littlePlayer.skin.state.track === 1 && window.littlePlayer.audio.currentTime > 0.1);
  now = await state();
  assert.deepEqual([now.title, now.playing], [names[1], "play"]);
  assert.deepEqual(await page.$$eval("#tunes li", (items) => items.map((li) => li.hasAttribute("aria-current"))), [false, true, false]);

  // The end of a tune starts the next one.
  await page.evaluate(() => { const { audio } = window.littlePlayer; audio.currentTime = audio.duration - 0.2; });
  await page.waitForFunction(() => window.littlePlayer.skin.state.track === 2 && window.littlePlayer.audio.currentTime > 0.1);
  now = await state();
  assert.deepEqual([now.title, now.playing], [names[2], "play"]);
  assert.deepEqual(errors, []);
  await page.close();
});
