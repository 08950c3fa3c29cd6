// Loads the skin preview page in headless Chromium and checks it against the converted skin, for
// four skins: the sample skin, the sample skin with title-letter rows that run out of separators
// (letters of width 0, which have no PNG file), the sample skin without gen.bmp, and a skin with
// no sheet at all. For each: every piece loads at the size its layout gives it and a letter
// without a file shows as a named placeholder; the windows are assembled from pieces of those
// sizes; an absent sheet's window is left out and its gallery says so; the title letters follow
// web/gen_l.css (inactive images, active ones under hover); the live playlist of classic/ stands in
// for the one of web/ and its text takes the colours and font of pledit.txt; and no request fails,
// no console error is logged, no broken image shows.
//
// Expects the four folders prepared by run.sh, each converted with the page beside web/:
// PREVIEW_SKIN_DIR, PREVIEW_ZERO_LETTERS_DIR, PREVIEW_NOGEN_DIR and PREVIEW_NO_SHEETS_DIR.
// PREVIEW_SCREENSHOT set: a full-page screenshot of the sample skin goes to docs/preview.png (or to
// the value itself when it ends in ".png").

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./chromium.mjs";
import { letterRows, letterWidths, readBmp24, runOutRows } from "./skin_bmp.mjs";
import { serveFolder } from "./static_server.mjs";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

function requiredDir(name) {
  const dir = process.env[name];
  if (!dir || !fs.statSync(dir, { throwIfNoEntry: false })?.isDirectory()) {
    throw new Error(`${name} must name a converted skin folder (tests/browser/run.sh prepares it)`);
  }
  return path.resolve(dir);
}

// ---- What the converter must have written, independent of the page ----------------------------

const titleBar = (ml, mr, bottomHeight, bottomRight) => [
  ["_tal", 25, 20], ["_tac", 100, 20], ["_taf", 25, 20], ["_tar", 25, 20],
  ["_til", 25, 20], ["_tic", 100, 20], ["_tif", 25, 20], ["_tir", 25, 20],
  ["_ml", ml, 29], ["_mr", mr, 29],
  ["_bl", 125, bottomHeight], ["_br", bottomRight, bottomHeight],
];
const videoLayout = [...titleBar(11, 8, 38, 125), ["_bf", 25, 38]];
const layouts = {
  gen: [
    ["_tal", 25, 20], ["_tacl", 25, 20], ["_tacf", 25, 20], ["_tacr", 25, 20], ["_taf", 25, 20],
    ["_tar", 25, 20], ["_til", 25, 20], ["_ticl", 25, 20], ["_ticf", 25, 20], ["_ticr", 25, 20],
    ["_tif", 25, 20], ["_tir", 25, 20], ["_bl", 125, 14], ["_br", 125, 14], ["_bf", 25, 14],
    ["_ml", 11, 29], ["_mr", 8, 29], ["_mbl", 11, 24], ["_mbr", 8, 24],
  ],
  pledit: [...titleBar(12, 20, 38, 150), ["_bf", 25, 38], ["_bx", 75, 38]],
  video: videoLayout,
  mb: videoLayout,
  avs: [
    ["_tl", 50, 15], ["_tf", 14, 15], ["_tr", 16, 15], ["_ml", 7, 172], ["_mr", 6, 172],
    ["_bl", 50, 5], ["_bf", 14, 5], ["_br", 16, 5],
  ],
};
const allSheets = Object.keys(layouts);
const letters = [..."abcdefghijklmnopqrstuvwxyz"];

function sheetsPresent(dir) {
  return allSheets.filter((stem) => fs.statSync(path.join(dir, `${stem}.bmp`), { throwIfNoEntry: false })?.isFile());
}

// The letter widths of both rows, read from gen.bmp itself rather than from the converter.
function scannedLetterWidths(dir) {
  const bmp = readBmp24(path.join(dir, "gen.bmp"));
  const widths = (row) => new Map(letterWidths(bmp, row).map((w, i) => [letters[i], w]));
  return { la: widths(letterRows.active), li: widths(letterRows.inactive) };
}

// The letter widths as the stylesheet states them; the file must be the exact 52-line text.
function styleLetterWidths(dir) {
  const lines = fs.readFileSync(path.join(dir, "web", "gen_l.css"), "latin1").split("\r\n");
  assert.equal(lines.length, 52, "gen_l.css has two lines per letter");
  const widths = new Map();
  letters.forEach((l, i) => {
    const plain = lines[2 * i].match(
      new RegExp(`^\\.skin_gen_l_${l} \\{ width: (\\d+)px; height: 7px; background-image: url\\('gen_li_${l}\\.png'\\); \\}$`));
    assert.ok(plain, `plain rule of letter ${l}: ${lines[2 * i]}`);
    assert.equal(lines[2 * i + 1],
      `.skin_gen:hover > .skin_gen_t > .skin_gen_tc > .skin_gen_tcc  > .skin_gen_tccl > .skin_gen_l_${l} { background-image: url('gen_la_${l}.png'); }`);
    widths.set(l, Number(plain[1]));
  });
  return widths;
}

// file name -> [width, height] of every piece of the sheets present; a letter of width 0 is listed
// with width 0 and has no file.
function expectedPieces(dir) {
  const pieces = new Map();
  for (const stem of sheetsPresent(dir)) {
    for (const [suffix, w, h] of layouts[stem]) pieces.set(`${stem}${suffix}.png`, [w, h]);
    if (stem === "gen") {
      for (const [row, widths] of Object.entries(scannedLetterWidths(dir))) {
        for (const [l, w] of widths) pieces.set(`gen_${row}_${l}.png`, [w, 7]);
      }
    }
  }
  return pieces;
}

const writtenFiles = (dir) => new Set(fs.readdirSync(path.join(dir, "web")));

// Section "Text" of pledit.txt, read the way the converter reads it (last section and key win,
// names without regard to case).
function playlistText(dir) {
  const trim = (s) => s.replace(/^[\x00-\x20]+|[\x00-\x20]+$/g, "");
  let text = {};
  let current = null;
  const raw = fs.readFileSync(path.join(dir, "pledit.txt"), "latin1").split("\0")[0];
  for (const rawLine of raw.split(/\r\n|\r|\n/)) {
    const line = trim(rawLine);
    if (line === "" || line.startsWith(";")) continue;
    if (line.length >= 2 && line.startsWith("[") && line.endsWith("]")) {
      const isText = trim(line.slice(1, -1)).toUpperCase() === "TEXT";
      if (isText) text = {};
      current = isText ? text : null;
      continue;
    }
    const eq = line.indexOf("=");
    if (current && eq >= 0) current[trim(line.slice(0, eq)).toUpperCase()] = trim(line.slice(eq + 1));
  }
  return text;
}

// ---- Serving and browsing ----------------------------------------------------------------------

// Serves the skin folder's parent, so that the page's URL names the skin's folder (the main
// window's title spells it).
// pledit.txt's values as the browser reads them, the reference for what a playlist shows (so
// "#00FF00" compares as rgb()); null for a value not given.
function playlistColours(page, want) {
  return page.evaluate((v) => {
    const probe = document.createElement("span");
    document.body.append(probe);
    const read = (prop, value) => {
      probe.style.setProperty(prop, value ?? "");
      const got = value ? getComputedStyle(probe).getPropertyValue(prop) : null;
      probe.style.removeProperty(prop);
      return got;
    };
    const out = { color: read("color", v.NORMAL), background: read("background-color", v.NORMALBG),
      font: read("font-family", v.FONT), selColor: read("color", v.CURRENT),
      selBackground: read("background-color", v.SELECTEDBG) };
    probe.remove();
    return out;
  }, want);
}

async function serve(dir) {
  const { base, server } = await serveFolder(path.dirname(dir));
  return { url: `${base}/${encodeURIComponent(path.basename(dir))}/index.html`, server };
}

let context;
const servers = [];
let browser;

before(async () => {
  browser = await launchChromium("preview-profile-");
  context = browser.context;
});

after(async () => {
  await browser?.close();
  for (const server of servers) server.close();
});

async function openPage(dir) {
  const served = await serve(dir);
  servers.push(served.server);
  const page = await context.newPage();
  const failed = [];
  const errors = [];
  page.on("requestfailed", (r) => failed.push(r.url()));
  page.on("response", (r) => { if (r.status() >= 400) failed.push(r.url()); });
  page.on("console", (m) => { if (m.type() === "error") errors.push(`${m.text()} ${m.location().url}`); });
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(served.url, { waitUntil: "load" });
  // The live windows built, or left out.
  await page.waitForFunction(() => document.documentElement.dataset.classicWindows === "ready"
    || !document.getElementById("classic-windows"));
  await page.mouse.move(1, 1);
  return { page, failed, errors };
}

const fileOf = (url) => decodeURIComponent(url).match(/\/web\/([^/"')]+)/)?.[1] ?? null;

// Every element of the assembled windows that shows a piece, with the piece and its box. Title
// letters are left out: their boxes take the widths of gen_l.css, which the letter test checks.
function windowPieces(page) {
  return page.$$eval(".windows .window-box .window, .windows .window-box .window *", (els) =>
    els.flatMap((el) => {
      if (!el.checkVisibility() || /^skin_gen_l_/.test(el.className)) return [];
      const image = getComputedStyle(el).backgroundImage;
      if (image === "none") return [];
      const box = el.getBoundingClientRect();
      return [{ image, cls: el.className, w: box.width, h: box.height,
        fillX: el.classList.contains("fill-x"), fillY: el.classList.contains("fill-y") }];
    }));
}

// ---- The skins ---------------------------------------------------------------------------------

const zeroFrom = (kept) => letters.slice(kept + 1);
const skins = [
  { title: "sample skin", dir: requiredDir("PREVIEW_SKIN_DIR"), sheets: allSheets,
    zeroLetters: { la: [], li: [] }, screenshot: true },
  // run.sh made its rows keep runOutRows separators: the letter after the last one reaches the
  // sheet's edge, all later ones have width 0.
  { title: "skin whose letter rows run out of separators", dir: requiredDir("PREVIEW_ZERO_LETTERS_DIR"), sheets: allSheets,
    zeroLetters: { la: zeroFrom(runOutRows.active), li: zeroFrom(runOutRows.inactive) } },
  { title: "skin without gen.bmp", dir: requiredDir("PREVIEW_NOGEN_DIR"), sheets: allSheets.filter((s) => s !== "gen") },
  { title: "skin without any sheet", dir: requiredDir("PREVIEW_NO_SHEETS_DIR"), sheets: [] },
];

for (const { title, dir, sheets, zeroLetters, screenshot } of skins) {
  describe(title, () => {
    let page;
    let failed;
    let errors;
    const present = sheetsPresent(dir);
    const hasGen = present.includes("gen");
    const pieces = expectedPieces(dir);

    before(async () => {
      ({ page, failed, errors } = await openPage(dir));
    });

    after(async () => {
      await page?.close();
    });

    test("the skin has the sheets it was made with", () => {
      assert.deepEqual(present, sheets);
    });

    if (hasGen) test("letters of width 0 are the ones the skin was made with", () => {
      const scanned = scannedLetterWidths(dir);
      for (const row of ["la", "li"]) {
        const zero = letters.filter((l) => scanned[row].get(l) === 0);
        assert.deepEqual(zero, zeroLetters[row], `${row} letters of width 0`);
      }
      // The converter agrees: gen_l.css takes the active row's widths.
      assert.deepEqual(styleLetterWidths(dir), scanned.la);
    });

    test("the converter wrote a file for every piece but the letters of width 0", () => {
      const want = [...pieces].filter(([, [w]]) => w > 0).map(([file]) => file).sort();
      const got = [...writtenFiles(dir)].filter((f) => f.endsWith(".png")).sort();
      assert.deepEqual(got, want);
    });

    test("the gallery shows every piece at its size, and a named placeholder for a letter without a file", async () => {
      const shown = await page.$$eval("section.sheet figure.piece", (figures) => figures.map((figure) => {
        const img = figure.querySelector("img");
        const box = figure.querySelector(".placeholder")?.getBoundingClientRect();
        return {
          src: img?.currentSrc ?? null, complete: img?.complete, w: img?.naturalWidth, h: img?.naturalHeight,
          file: figure.dataset.file ?? null, placeholder: box ? [box.width, box.height] : null,
          visible: figure.checkVisibility(),
          caption: figure.querySelector("figcaption").textContent.replace(/\s+/g, " ").trim(),
        };
      }));
      assert.equal(shown.length, pieces.size, "one figure per piece");
      const seen = new Set();
      for (const s of shown) {
        const file = s.src === null ? s.file : fileOf(s.src);
        assert.ok(pieces.has(file), `${file} is a piece of a sheet present`);
        assert.ok(!seen.has(file), `${file} shown once`);
        seen.add(file);
        assert.ok(s.visible, `${file} visible`);
        const [w, h] = pieces.get(file);
        if (w > 0) {
          assert.ok(s.src !== null && s.placeholder === null, `${file} shown as an image`);
          assert.ok(s.complete, `${file} loaded`);
          assert.deepEqual([s.w, s.h], [w, h], `${file} natural size`);
          assert.equal(s.caption, `${file} ${w} × ${h}`, `${file} caption`);
        } else {
          assert.equal(s.src, null, `${file} has no image`);
          assert.ok(s.placeholder[0] > 0 && s.placeholder[1] > 0, `${file} placeholder takes room`);
          assert.equal(s.caption, `${file} width 0, no file`, `${file} caption`);
        }
      }
    });

    test("each sheet shows its window, or says that it is absent", async () => {
      const live = await page.locator("#playlist-window").isVisible();
      assert.equal(live, present.includes("pledit"), "the live playlist stands for pledit.bmp");
      for (const stem of allSheets) {
        const state = await page.$eval(`section.sheet[data-sheet="${stem}"]`, (section, s) => ({
          window: document.querySelector(`.window-box[data-sheet="${s}"]`).checkVisibility(),
          section: section.checkVisibility(),
          heading: section.querySelector("h3").textContent,
          notes: [...section.querySelectorAll(".note")].filter((n) => n.checkVisibility()).map((n) => n.textContent),
          images: section.querySelectorAll("img").length,
        }), stem);
        const there = present.includes(stem);
        assert.equal(state.window, there && !(stem === "pledit" && live), `${stem} window shown`);
        assert.equal(state.section, true, `${stem} gallery section shown`);
        assert.equal(state.heading, `${stem}.bmp`);
        assert.deepEqual(state.notes, there ? [] : [`no ${stem}.bmp in this skin`], `${stem} note`);
        if (!there) assert.equal(state.images, 0, `${stem} asks for no image`);
      }
      assert.equal(await page.locator("#no-windows").isVisible(), present.length === 0, "note that no window can be assembled");
    });

    test("windows are assembled from pieces of their own size", async () => {
      const shown = await windowPieces(page);
      assert.equal(shown.length > 0, present.length > 0);
      for (const p of shown) {
        const file = fileOf(p.image);
        assert.ok(pieces.has(file), `${p.cls} shows a piece the converter wrote: ${p.image}`);
        const [w, h] = pieces.get(file);
        if (!p.fillY) assert.equal(p.h, h, `${p.cls} (${file}) height`);
        if (!p.fillX) assert.equal(p.w, w, `${p.cls} (${file}) width`);
      }
      // Each sheet's frame uses every piece of its layout except the other title state.
      const live = await page.locator("#playlist-window").isVisible();
      for (const stem of present.filter((s) => !(s === "pledit" && live))) {
        const used = new Set(shown.map((p) => fileOf(p.image)).filter((f) => f.startsWith(`${stem}_`)));
        const unused = layouts[stem].map(([suffix]) => `${stem}${suffix}.png`).filter((f) => !used.has(f));
        assert.ok(unused.every((f) => /_ta[a-z]*\.png$/.test(f)), `${stem} frame leaves out ${unused}`);
      }
    });

    if (hasGen) test("title letters follow gen_l.css and turn active under the pointer", async () => {
      const widths = styleLetterWidths(dir);
      const files = writtenFiles(dir);
      const chain = ".skin_gen > .skin_gen_t > .skin_gen_tc > .skin_gen_tcc > .skin_gen_tccl > [class^='skin_gen_l_']";
      const readLetters = () => page.$$eval(chain, (els) => els.map((el) => {
        const s = getComputedStyle(el);
        return { cls: el.className, width: s.width, height: s.height, image: s.backgroundImage };
      }));
      const readTitle = () => page.$$eval("#gen-window .skin_gen_t *", (els) =>
        els.map((el) => getComputedStyle(el).backgroundImage).filter((i) => i !== "none" && !/gen_l[ai]_/.test(i)));
      // A letter shows its row's image, or none where the row has no file for it.
      const checkLetters = (shown, row) => {
        for (const l of shown) {
          const letter = l.cls.match(/^skin_gen_l_([a-z])$/)[1];
          const file = `gen_${row}_${letter}.png`;
          assert.equal(l.width, `${widths.get(letter)}px`, `${l.cls} width (${row})`);
          assert.equal(l.height, "7px", `${l.cls} height`);
          assert.equal(l.image === "none" ? null : fileOf(l.image), files.has(file) ? file : null, `${l.cls} image (${row})`);
        }
      };

      const inactive = await readLetters();
      assert.ok(inactive.length >= 5, "the title is spelled in letters");
      assert.equal(await page.locator("#gen-window [class^='skin_gen_l_']").count(), inactive.length,
        "every letter sits in the chain the hover rule expects");
      checkLetters(inactive, "li");
      assert.ok((await readTitle()).every((i) => /\/web\/gen_ti[a-z]*\.png/.test(i)), "inactive title bar");

      await page.hover("#gen-window");
      checkLetters(await readLetters(), "la");
      assert.ok((await readTitle()).every((i) => /\/web\/gen_ta[a-z]*\.png/.test(i)), "active title bar");
      await page.mouse.move(1, 1);
    });

    if (present.includes("pledit")) test("playlist text has the colours and font of pledit.txt", async () => {
      const want = playlistText(dir);
      const expected = await playlistColours(page, want);
      assert.ok(expected.color && expected.background && expected.font, `pledit.txt sets the text colours: ${JSON.stringify(want)}`);

      // The live list: its rows in Normal and the font, on NormalBG; a clicked row on SelectedBG; the
      // current track's colour as classic.css gives it.
      const rows = "#playlist-window .skin-windows-pl-rows";
      await page.waitForSelector(`${rows} > *`);
      const list = await page.locator("#playlist-window").boundingBox();
      await page.mouse.click(list.x + 40, list.y + 23 + 13 + 6);
      const live = await page.$eval(rows, (el) => {
        const s = getComputedStyle(el);
        const probe = document.createElement("span");
        probe.style.color = s.getPropertyValue("--skin-pl-current");
        el.append(probe);
        const current = getComputedStyle(probe).color;
        probe.remove();
        return {
          color: s.color, font: s.fontFamily, current,
          background: getComputedStyle(el.closest("[data-skin-window]")).backgroundColor,
          selected: [...el.querySelectorAll(".skin-windows-pl-selected")].map((c) => [c.textContent, getComputedStyle(c).backgroundColor]),
        };
      });
      assert.equal(live.color, expected.color);
      assert.equal(live.background, expected.background);
      assert.ok(live.font.startsWith(`${expected.font}, `), `${live.font} starts with pledit.txt's font`);
      assert.equal(live.selected.length, 2, "a clicked row: its two cells selected");
      assert.ok(live.selected[0][0].startsWith("2. "), live.selected[0][0]);
      if (expected.selBackground) assert.ok(live.selected.every(([, bg]) => bg === expected.selBackground), "selected background");
      if (expected.selColor) assert.equal(live.current, expected.selColor, "the current track's colour");
    });

    if (present.includes("pledit")) test("the playlist of web/ takes the colours and font of pledit.txt, hidden beside the live one", async () => {
      const want = playlistText(dir);
      const expected = await playlistColours(page, want);
      const got = await page.$eval(".skin_text", (el) => {
        const s = getComputedStyle(el);
        const line = el.querySelector(".selected");
        const sel = getComputedStyle(line, "::selection");
        return {
          color: s.color, background: s.backgroundColor, font: s.fontFamily,
          lines: el.children.length,
          lineColor: getComputedStyle(el.firstElementChild).color,
          selColor: sel.color, selBackground: sel.backgroundColor,
          shown: el.checkVisibility(),
        };
      });
      assert.equal(got.shown, false, "hidden: the live playlist stands for it");
      assert.equal(got.color, expected.color);
      assert.equal(got.background, expected.background);
      assert.equal(got.font, expected.font);
      assert.ok(got.lines >= 3, "sample lines");
      assert.equal(got.lineColor, expected.color, "lines inherit the text colour");
      if (expected.selColor) assert.equal(got.selColor, expected.selColor, "selected text colour");
      if (expected.selBackground) assert.equal(got.selBackground, expected.selBackground, "selected background");
    });

    if (screenshot) {
      test("screenshot", { skip: !process.env.PREVIEW_SCREENSHOT }, async () => {
        const target = process.env.PREVIEW_SCREENSHOT.endsWith(".png")
          ? path.resolve(process.env.PREVIEW_SCREENSHOT) : path.join(repoRoot, "docs", "preview.png");
        fs.mkdirSync(path.dirname(target), { recursive: true });
        // The live windows playing, shuffling, with the equalizer focused and its bands in a curve.
        await page.waitForFunction(() => document.documentElement.dataset.classicWindows === "ready");
        const click = async (name) => {
          const box = await page.locator(`[data-element="${name}"]`).boundingBox();
          await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
        };
        for (const name of ["main_play", "main_shuffle"]) await click(name);
        const bands = [80, 70, 55, 40, 30, 35, 50, 65, 75, 85];
        for (const [i, e] of bands.entries()) {
          const box = await page.locator(`[data-element="equalizer_band_${i}_thumb"]`).boundingBox();
          await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
          await page.mouse.down();
          await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2 + ((50 - e) * 51) / 100, { steps: 2 });
          await page.mouse.up();
        }
        const seek = await page.locator('[data-element="main_seek_thumb"]').boundingBox();
        await page.mouse.move(seek.x + seek.width / 2, seek.y + seek.height / 2);
        await page.mouse.down();
        await page.mouse.move(seek.x + seek.width / 2 + 80, seek.y + seek.height / 2, { steps: 2 });
        await page.mouse.up();
        await page.hover("#gen-window");
        await page.screenshot({ path: target, fullPage: true });
        await page.mouse.move(1, 1);
        assert.ok(fs.statSync(target).size > 0);
      });
    }

    // Last, so that it covers the hovering above too.
    test("no request failed, no console error, no broken image", async () => {
      const broken = await page.$$eval("img", (imgs) =>
        imgs.filter((img) => img.checkVisibility() && !(img.complete && img.naturalWidth > 0)).map((img) => img.src));
      assert.deepEqual(broken, [], "every visible image loaded");
      assert.deepEqual(failed, [], "no request failed");
      assert.deepEqual(errors, [], "no console error");
    });
  });
}
