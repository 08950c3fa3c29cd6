// The playlist window as it must look, composed here from the skin's own pledit.bmp and text.bmp
// pixels by the window's layout rules, to compare with a screenshot pixel for pixel. Written from
// the rules alone: the rectangles, places and tiling below are not read from classic.css or from
// the module.
//
// composePlaylist({ pledit, text, normalbg }, { w, h, shaded, active, running, miniTime, shadedText, shadedTime })
//   pledit, text: readBmp24 objects; normalbg: 0xRRGGBB.
//   running: the running-time text (18 cells); miniTime: five characters (sign, mm, ss) drawn over
//   the five space glyphs, or null; shadedText / shadedTime: the collapsed strip's two texts.
// Returns { width, height, data } with 4 bytes (R, G, B, A) per pixel, as decodePng does.

import fs from "node:fs";
import { readBmp24 } from "./skin_bmp.mjs";

// Rectangles of pledit.bmp: x, y, w, h.
export const pleditRects = {
  tal: [0, 0, 25, 20], tac: [26, 0, 100, 20], taf: [127, 0, 25, 20], tar: [153, 0, 25, 20],
  til: [0, 21, 25, 20], tic: [26, 21, 100, 20], tif: [127, 21, 25, 20], tir: [153, 21, 25, 20],
  ml: [0, 42, 12, 29], mr: [31, 42, 20, 29], bl: [0, 72, 125, 38], br: [126, 72, 150, 38],
  bf: [179, 0, 25, 38], bx: [205, 0, 75, 38],
  close_pressed: [52, 42, 9, 9], collapse_pressed: [62, 42, 9, 9], scroll_thumb: [52, 53, 8, 18],
  scroll_thumb_pressed: [61, 53, 8, 18], shade_left: [72, 42, 25, 14], shade_fill: [72, 57, 25, 14],
  shade_right_active: [99, 42, 50, 14], shade_right_inactive: [99, 57, 50, 14], expand_pressed: [150, 42, 9, 9],
};
// The menus: sheet column x of the normal items, sheet rows of the items in screen order, bar x.
const menuSheet = {
  add: { x: 0, rows: [0, 1, 2], bar: 48 }, rem: { x: 54, rows: [3, 0, 1, 2], bar: 100 },
  sel: { x: 104, rows: [0, 1, 2], bar: 150 }, misc: { x: 154, rows: [0, 1, 2], bar: 200 },
  list: { x: 204, rows: [0, 1, 2], bar: 250 },
};
export function menuRects(menu) {
  const { x, rows, bar } = menuSheet[menu];
  return {
    bar: [bar, 111, 3, 18 * rows.length],
    items: rows.map((k) => ({ normal: [x, 111 + 19 * k, 22, 18], selected: [x + 23, 111 + 19 * k, 22, 18] })),
  };
}

// text.bmp cells: character -> [column, row] of the 5 x 6 grid.
const glyphs = new Map();
[..."abcdefghijklmnopqrstuvwxyz"].forEach((c, i) => glyphs.set(c, [i, 0]));
glyphs.set('"', [26, 0]).set("@", [27, 0]).set(" ", [30, 0]);
[..."0123456789\u2026.:()-'!_+\\/[]^&%,=$#"].forEach((c, i) => glyphs.set(c, [i, 1]));
glyphs.set("?", [3, 2]).set("*", [4, 2]);
export function glyphRect(ch) {
  const cell = glyphs.get(ch.toLowerCase());
  if (!cell) throw new Error(`no text.bmp cell for ${JSON.stringify(ch)} in the oracle`);
  return [5 * cell[0], 6 * cell[1], 5, 6];
}

export function readColour(pleditTxt, key) {
  const m = pleditTxt.match(new RegExp(`^${key}=#?([0-9a-f]{6})`, "im"));
  return m ? parseInt(m[1], 16) : null;
}

export function loadSkin(dir) {
  return {
    pledit: readBmp24Cached(`${dir}/pledit.bmp`),
    text: readBmp24Cached(`${dir}/text.bmp`),
    normalbg: readColour(fs.readFileSync(`${dir}/pledit.txt`, "latin1"), "NormalBG"),
  };
}
const cache = new Map();
function readBmp24Cached(file) {
  if (!cache.has(file)) cache.set(file, readBmp24(file));
  return cache.get(file);
}

function canvas(width, height, colour) {
  const data = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) data.writeUInt32BE(((colour << 8) | 0xff) >>> 0, i * 4);
  const blit = (sheet, [sx, sy, sw, sh], left, top, cutW = sw) => {
    for (let j = 0; j < sh; ++j) {
      for (let i = 0; i < Math.min(sw, cutW); ++i) {
        const x = left + i;
        const y = top + j;
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        data.writeUInt32BE(((sheet.pixel(sx + i, sy + j) << 8) | 0xff) >>> 0, (y * width + x) * 4);
      }
    }
  };
  return { width, height, data, blit };
}

// Text in 5-px glyph cells from (left, top).
function drawText(c, text, str, left, top) {
  [...str].forEach((ch, i) => c.blit(text, glyphRect(ch), left + 5 * i, top));
}

export function composePlaylist(skin, { w = 0, h = 0, shaded = false, active = false, running = "0:00/0:00",
  miniTime = null, shadedText = "[No file]", shadedTime = "", thumbTop = 20, menu = null } = {}) {
  const W = 275 + 25 * w;
  const H = shaded ? 14 : 116 + 29 * h;
  const c = canvas(W, H, skin.normalbg);
  const p = (name, left, top, cutW) => c.blit(skin.pledit, pleditRects[name], left, top, cutW);
  if (shaded) {
    for (let x = 0; x < W; x += 25) p("shade_fill", x, 0);
    p("shade_left", 0, 0);
    p(active ? "shade_right_active" : "shade_right_inactive", W - 50, 0);
    drawText(c, skin.text, shadedText, 5, 4);
    drawText(c, skin.text, shadedTime, W - 30 - 5 * [...shadedTime].length, 4);
    return c;
  }
  const a = active ? "a" : "i";
  // The title band: fills on both sides of the centred title, whole tiles, with a 12- and a 13-px
  // part of a fill tile beside the title on even w.
  const even = w % 2 === 0;
  const fill = even ? (W - 175) / 2 : (W - 150) / 2;
  const T = Math.floor((W - 100) / 2);
  p(`t${a}l`, 0, 0);
  let x = 25;
  if (even) { p(`t${a}f`, x, 0, 12); x += 12; }
  for (let k = 0; k < fill / 25; ++k, x += 25) p(`t${a}f`, x, 0);
  if (x !== T) throw new Error(`oracle: the title's left fill ends at ${x}, not at ${T}`);
  p(`t${a}c`, T, 0);
  x = T + 100;
  if (even) { p(`t${a}f`, x, 0, 13); x += 13; }
  for (let k = 0; k < fill / 25; ++k, x += 25) p(`t${a}f`, x, 0);
  if (x !== W - 25) throw new Error(`oracle: the title's right fill ends at ${x}, not at ${W - 25}`);
  p(`t${a}r`, W - 25, 0);
  for (let y = 20; y < H - 38; y += 29) {
    p("ml", 0, y);
    p("mr", W - 20, y);
  }
  for (let xx = 0; xx < W; xx += 25) p("bf", xx, H - 38);
  p("bl", 0, H - 38);
  if (w >= 3) p("bx", W - 225, H - 38);
  p("br", W - 150, H - 38);
  p("scroll_thumb", W - 15, thumbTop);
  drawText(c, skin.text, running.padEnd(18, " "), W - 143, H - 28);
  const cells = [1, 7, 12, 20, 25].map((o) => W - 84 + o);
  cells.forEach((left, i) => {
    c.blit(skin.text, glyphRect(" "), left, H - 15);
    if (miniTime) c.blit(skin.text, glyphRect(miniTime[i]), left, H - 15);
  });
  if (menu) {
    const button = { add: 14, rem: 43, sel: 72, misc: 101, list: W - 44 }[menu.name];
    const rects = menuRects(menu.name);
    const n = rects.items.length;
    c.blit(skin.pledit, rects.bar, button - 3, H - 12 - 18 * n);
    rects.items.forEach((item, k) => c.blit(skin.pledit, k === menu.hover ? item.selected : item.normal, button, H - 30 - 18 * (n - 1 - k)));
  }
  return c;
}
