// ---- The playlist's geometry and texts (pure: numbers and strings in, numbers and strings out) ----
//
// The window is 275 + 25 w by 116 + 29 h pixels for whole steps w, h >= 0. Places are in window
// pixels, left and top; W and H the window's size.

const plBase = [275, 116];
const plStep = [25, 29];
const plRowHeight = 13;
const plShadedHeight = 14;

// Steps of a size in pixels: the nearest step (half up), never below the smallest window.
const plSteps = (size) => size.map((v, i) => Math.max(0, Math.floor((Number(v) - plBase[i]) / plStep[i] + 0.5) || 0));
const plPixels = ([w, h]) => [plBase[0] + plStep[0] * w, plBase[1] + plStep[1] * h];

// The title band, left to right: [left, width, piece] with piece "t?l" corner, "t?f" fill (a
// spacer is a fill cut to its width), "t?c" title, "t?r" corner; ? = a (active) or i (inactive).
// On even w two spacers of 12 and 13 px take the odd 25 px beside the centred title.
function plTitleBand(w, active) {
  const W = plPixels([w, 0])[0];
  const even = w % 2 === 0;
  const F = even ? (W - 175) / 2 : (W - 150) / 2;
  const T = Math.floor((W - 100) / 2);
  const a = active ? "a" : "i";
  const out = [[0, 25, `t${a}l`]];
  const fill = (from) => { for (let x = from; x < from + F; x += 25) out.push([x, 25, `t${a}f`]); };
  if (even) out.push([25, 12, `t${a}f`]);
  fill(even ? 37 : 25);
  out.push([T, 100, `t${a}c`]);
  if (even) out.push([T + 100, 13, `t${a}f`]);
  fill(T + 100 + (even ? 13 : 0));
  out.push([W - 25, 25, `t${a}r`]);
  return out;
}

// The sides and the bottom: [left, top, piece]. The bottom fill shows only between the two
// bottom corners' art, so only the tiles there are listed; pledit_bx covers the three next to
// the right one from w = 3 on.
function plFrame([w, h]) {
  const [W, H] = plPixels([w, h]);
  const out = [];
  for (let y = 20; y < H - 38; y += 29) out.push([0, y, "ml"], [W - 20, y, "mr"]);
  for (let k = 0; k < w; ++k) out.push([125 + 25 * k, H - 38, "bf"]);
  out.push([0, H - 38, "bl"]);
  if (w >= 3) out.push([W - 225, H - 38, "bx"]);
  out.push([W - 150, H - 38, "br"]);
  return out;
}

// The collapsed strip: [left, piece].
function plShadedStrip(w, active) {
  const W = plPixels([w, 0])[0];
  const out = [];
  for (let x = 25; x < W - 50; x += 25) out.push([x, "shade_fill"]);
  out.push([0, "shade_left"], [W - 50, `shade_right_${active ? "active" : "inactive"}`]);
  return out;
}

// The list box: rows from y 23 in a content box of W - 32 by H - 64 (3 px of padding above and
// below). Only rows that fit whole are shown, so the last one is never cut by the padding.
const plVisibleRows = (h) => Math.floor((plPixels([0, h])[1] - 64) / plRowHeight);
const plOverflow = (n, h) => Math.max(0, n - plVisibleRows(h));
const plClampScroll = (off, n, h) => Math.min(plOverflow(n, h), Math.max(0, Math.round(Number(off)) || 0));

// The thumb's top in the window: whole percents of the overflow, over a travel of H - 76 px.
function plThumbTop(off, n, h) {
  const O = plOverflow(n, h);
  const P = O > 0 ? Math.floor((100 * off) / O + 0.5) : 0;
  return 20 + Math.floor(((plPixels([0, h])[1] - 76) * P) / 100);
}
// The first row for a thumb whose top would be at y (window pixels; grab = the pointer's offset
// inside the thumb), by the share of the travel.
function plScrollAt(y, grab, n, h) {
  const travel = plPixels([0, h])[1] - 76;
  const share = Math.min(1, Math.max(0, (y - 20 - grab) / travel));
  return Math.floor(share * plOverflow(n, h) + 0.5);
}
const plArrowStep = 4;
// Wheel travel in rows: a row per 13 px of wheel.
const plWheelRows = (deltaY) => deltaY / plRowHeight;

// ---- Places (left, top, width, height) ----------------------------------------------------------

const plMenus = {
  add: ["url", "dir", "file"],
  rem: ["misc", "all", "crop", "sel"],
  sel: ["inv", "zero", "all"],
  misc: ["sort", "info", "opts"],
  list: ["new", "save", "load"],
};
const plMiniButtons = ["previous", "play", "pause", "stop", "next", "eject"];

function plPlaces([w, h]) {
  const [W, H] = plPixels([w, h]);
  const places = {
    collapse: [W - 21, 3, 9, 9],
    close: [W - 11, 3, 9, 9],
    title: [0, 0, W, 20],
    list: [12, 20, W - 32, H - 58],
    rows: [12, 23, W - 32, H - 64],
    scroll: [W - 15, 20, 8, H - 58],
    side: [W - 20, 20, 20, H - 58],
    running: [W - 143, H - 28, 90, 6],
    mini_time: [W - 84, H - 15, 25, 6],
    up: [W - 15, H - 36, 8, 5],
    down: [W - 15, H - 30, 8, 5],
    resize: [W - 20, H - 20, 20, 20],
    vis: [W - 223, H - 26, 72, 16],
    menu_add: [14, H - 30, 22, 18],
    menu_rem: [43, H - 30, 22, 18],
    menu_sel: [72, H - 30, 22, 18],
    menu_misc: [101, H - 30, 22, 18],
    menu_list: [W - 44, H - 30, 22, 18],
  };
  plMiniButtons.forEach((name, i) => { places[`mini_${name}`] = [W - 147 + 10 * i, H - 16, 10, 10]; });
  return places;
}
// Collapsed, W x 14.
function plShadedPlaces(w) {
  const W = plPixels([w, 0])[0];
  return {
    strip: [0, 0, W, 14],
    text: [5, 4, W - 35, 6],
    size: [W - 29, 3, 9, 9],
    expand: [W - 21, 3, 9, 9],
    close: [W - 11, 3, 9, 9],
  };
}
// An open menu: its bar and its items top to bottom, [name, left, top]; the bottom item covers the
// button.
function plMenuPlaces(menu, [w, h]) {
  const H = plPixels([w, h])[1];
  const [left] = plPlaces([w, h])[`menu_${menu}`];
  const items = plMenus[menu];
  const n = items.length;
  return {
    bar: [left - 3, H - 12 - 18 * n, 3, 18 * n],
    items: items.map((item, k) => [item, left, H - 30 - 18 * (n - 1 - k), 22, 18]),
  };
}
// Mini time cells' offsets in their box (sign, minutes tens and units, seconds tens and units).
const plMiniTimeCells = [1, 7, 12, 20, 25];
// The mini time's glyph cells in the window, made from the box.
const plMiniTimeLefts = (w) => plMiniTimeCells.map((x) => plPixels([w, 0])[0] - 84 + x);

// ---- Texts ------------------------------------------------------------------------------------------

// m:ss, minutes unpadded and unbounded; "" when unknown.
function plDuration(seconds) {
  if (!Number.isFinite(seconds) || seconds < 0) return "";
  const s = Math.floor(seconds);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}
// A row's left cell: its number padded with no-break spaces to the digits of the list's length.
const plRowNumber = (index, n) => `${String(index + 1).padStart(String(n).length, "\u00a0")}. `;

// The name shown for a track: its title, else the last part of its URL, else ???.
function plTrackName(track) {
  if (track && typeof track.title === "string" && track.title !== "") return track.title;
  if (track && typeof track.url === "string") {
    try {
      const url = new URL(track.url, "http://x/");
      const last = url.pathname.slice(url.pathname.lastIndexOf("/") + 1);
      if (last) {
        try { return decodeURIComponent(last); } catch { return last; }
      }
    } catch { /* no name in it */ }
  }
  return "???";
}

// The running time "S/T" in 18 cells: S of the selected tracks, T of all; unknown lengths count 0.
function plRunningText(tracks, selection) {
  const sum = (list) => list.reduce((t, track) => t + (Number.isFinite(track?.duration) ? Math.floor(track.duration) : 0), 0);
  const chosen = [...new Set(selection)].filter((i) => i >= 0 && i < tracks.length).map((i) => tracks[i]);
  return `${plDuration(sum(chosen))}/${plDuration(sum(tracks))}`.slice(0, 18).padEnd(18, " ");
}

// The mini time's five glyphs (sign, mm, ss) or null when blank: stopped or no known duration.
// Minutes past 99 show the first digit of the tens; a negative value shows minus glyphs.
function plMiniTime(playing, elapsed, duration, remaining) {
  if (playing === "stop" || !Number.isFinite(duration)) return null;
  const t = Math.floor(remaining ? duration - elapsed : elapsed);
  const sign = remaining ? "-" : " ";
  if (!(t >= 0)) return [sign, "-", "-", "-", "-"];
  const minutes = Math.floor(t / 60);
  const seconds = t % 60;
  const tens = String(Math.floor(minutes / 10))[0];
  return [sign, tens, String(minutes % 10), String(Math.floor(seconds / 10)), String(seconds % 10)];
}
// Paused, the glyphs show for the first second after the pause, then every other second.
const plBlinkedOut = (playing, pausedFor) => playing === "pause" && Math.floor(pausedFor / 1000) % 2 === 1;

// The collapsed strip's text: "N. NAME" of the current track or "[No file]", cut past 41 + 5 w
// characters to 40 + 5 w and an ellipsis.
function plShadedText(tracks, current, w) {
  const track = Number.isInteger(current) ? tracks[current] : undefined;
  const chars = Array.from(track ? `${current + 1}. ${plTrackName(track)}` : "[No file]");
  return chars.length > 41 + 5 * w ? `${chars.slice(0, 40 + 5 * w).join("")}\u2026` : chars.join("");
}

// ---- The list: selection and order --------------------------------------------------------------

// A press on row `row`: the new selection and anchor. mode: "plain" | "toggle" | "range".
function plSelectPress(selection, anchor, row, mode) {
  const chosen = new Set(selection);
  if (mode === "toggle") {
    if (chosen.has(row)) chosen.delete(row); else chosen.add(row);
    return [[...chosen].sort((a, b) => a - b), row];
  }
  if (mode === "range") {
    if (anchor === null) return [[...chosen].sort((a, b) => a - b), anchor];
    const [from, to] = anchor <= row ? [anchor, row] : [row, anchor];
    return [Array.from({ length: to - from + 1 }, (_, i) => from + i), anchor];
  }
  if (chosen.has(row)) return [[...chosen].sort((a, b) => a - b), anchor];
  return [[row], row];
}

// Moves the selected rows by `by` places as a block that stops at the list's ends. Returns the
// new order (old indices), the new selection and the current track's new index.
function plMoveSelection(n, selection, by, current) {
  const chosen = [...new Set(selection)].filter((i) => i >= 0 && i < n).sort((a, b) => a - b);
  if (chosen.length === 0) return null;
  const shift = Math.max(-chosen[0], Math.min(n - 1 - chosen.at(-1), by));
  if (shift === 0) return null;
  const moved = new Set(chosen);
  const rest = Array.from({ length: n }, (_, i) => i).filter((i) => !moved.has(i));
  const order = Array(n).fill(null);
  for (const i of chosen) order[i + shift] = i;
  let k = 0;
  for (let i = 0; i < n; ++i) if (order[i] === null) order[i] = rest[k++];
  const at = (old) => order.indexOf(old);
  return { order, selection: chosen.map(at), current: Number.isInteger(current) ? at(current) : current };
}

// What is left after keeping only the indices `keep` (sorted): the current track's new index or
// null when it went.
function plKeep(tracks, keep, current) {
  const kept = new Set(keep);
  const order = tracks.map((_, i) => i).filter((i) => kept.has(i));
  return { tracks: order.map((i) => tracks[i]), current: Number.isInteger(current) ? (order.includes(current) ? order.indexOf(current) : null) : null };
}
