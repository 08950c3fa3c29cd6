// The title-letter rows of a gen.bmp, read and edited directly in the file's bytes: the browser test
// uses this to make a skin whose letter rows run out of separators, and to work out on its own
// which letters get which width. It also recolours sheets, for a variant of a skin, and crops or
// extends sheets, for a skin whose sheets are smaller or larger than usual.
//
//   node skin_bmp.mjs letters-run-out GEN_BMP    edits the file in place (see runOutRows)
//   node skin_bmp.mjs tint BMP...                 edits the files in place (see tint)
//   node skin_bmp.mjs resize WIDTH HEIGHT BMP...  rewrites the files at that size (see resize)
//   node skin_bmp.mjs cursors SKIN_DIR              writes the cursor files of testCursors there
//
// Only uncompressed 24-bit files are handled, which is what the sample skin ships.

import fs from "node:fs";
import { fileURLToPath } from "node:url";

export const letterRows = { active: 88, inactive: 96 };
export const letterCount = 26;

// How the variant skin's rows run out: each keeps this many separators after column 0, so the
// letter after the last one kept reaches to the sheet's right edge and every later one has width 0.
export const runOutRows = { active: 17, inactive: 20 };

export function readBmp24(file) {
  const bytes = fs.readFileSync(file);
  if (bytes.toString("latin1", 0, 2) !== "BM") throw new Error(`${file}: not a BMP file`);
  const offset = bytes.readUInt32LE(10);
  const width = bytes.readInt32LE(18);
  const rawHeight = bytes.readInt32LE(22);
  const bits = bytes.readUInt16LE(28);
  const compression = bytes.readUInt32LE(30);
  if (bits !== 24 || compression !== 0) throw new Error(`${file}: ${bits}-bit, compression ${compression}; expected 24-bit, none`);
  const height = Math.abs(rawHeight);
  const stride = Math.ceil((width * 3) / 4) * 4;
  // Rows are stored bottom-up unless the height is negative; y counts from the top here.
  const at = (x, y) => {
    if (x < 0 || x >= width || y < 0 || y >= height) throw new Error(`pixel ${x},${y} outside ${width} x ${height}`);
    return offset + (rawHeight > 0 ? height - 1 - y : y) * stride + x * 3;
  };
  return {
    width,
    height,
    pixel: (x, y) => bytes.readUIntLE(at(x, y), 3),
    setPixel: (x, y, value) => bytes.writeUIntLE(value, at(x, y), 3),
    save: (target = file) => fs.writeFileSync(target, bytes),
  };
}

// Widths of the 26 letters of the row whose top line is `row`: column 0 holds the separator colour,
// and each letter is the run of other colours up to the next separator pixel, scanning right.
export function letterWidths(bmp, row) {
  const separator = bmp.pixel(0, row);
  const widths = [];
  let start = 1;
  for (let i = 0; i < letterCount; ++i) {
    let col = Math.min(start, bmp.width);
    while (col < bmp.width && bmp.pixel(col, row) !== separator) ++col;
    widths.push(Math.max(col - start, 0));
    start = col + 1;
  }
  return widths;
}

// Recolours every separator pixel of the row's top line after the first `keep` ones.
export function runOutOfSeparators(bmp, row, keep) {
  const separator = bmp.pixel(0, row);
  const other = separator ^ 0x000001;
  let seen = 0;
  for (let col = 1; col < bmp.width; ++col) {
    if (bmp.pixel(col, row) !== separator) continue;
    if (++seen > keep) bmp.setPixel(col, row, other);
  }
  if (seen <= keep) throw new Error(`row ${row} has only ${seen} separators, fewer than the ${keep + 1} needed`);
}

// Turns every pixel's blue into green, green into red and red into blue: the same shapes (and the
// same letter separators) in other colours.
export function tint(bmp) {
  for (let y = 0; y < bmp.height; ++y) {
    for (let x = 0; x < bmp.width; ++x) {
      const p = bmp.pixel(x, y);
      bmp.setPixel(x, y, ((p << 8) & 0xffff00) | (p >> 16));
    }
  }
}

// Writes a bottom-up 24-bit BMP of width x height whose pixel (x, y), y from the top, is
// pixel(x, y) as 0xRRGGBB.
export function writeBmp24(file, width, height, pixel) {
  const stride = Math.ceil((width * 3) / 4) * 4;
  const bytes = Buffer.alloc(54 + stride * height);
  bytes.write("BM", 0, "latin1");
  bytes.writeUInt32LE(bytes.length, 2);
  bytes.writeUInt32LE(54, 10);
  bytes.writeUInt32LE(40, 14);
  bytes.writeInt32LE(width, 18);
  bytes.writeInt32LE(height, 22);
  bytes.writeUInt16LE(1, 26);
  bytes.writeUInt16LE(24, 28);
  bytes.writeUInt32LE(stride * height, 34);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) bytes.writeUIntLE(pixel(x, y), 54 + (height - 1 - y) * stride + x * 3, 3);
  }
  fs.writeFileSync(file, bytes);
}

// The sheet cut or grown to width x height from its top-left corner; new pixels are a checkerboard
// of two colours that no sprite of the sample skin uses, so that one showing would stand out.
export function resize(file, width, height) {
  const bmp = readBmp24(file);
  writeBmp24(file, width, height, (x, y) =>
    (x < bmp.width && y < bmp.height ? bmp.pixel(x, y) : (x + y) % 2 ? 0xff00ff : 0x00ff00));
}

// Cursor files a test skin gets, name -> hotspot: 32 x 32, 24 bits, an arrow drawn by the AND mask
// in a colour of its own. eqslid.cur is animated: its first step shows its second frame, whose
// hotspot this is.
export const testCursors = {
  normal: [1, 2], titlebar: [3, 4], close: [5, 6], songname: [7, 8], volbal: [9, 10], posbar: [11, 12],
  eqslid: [13, 14], eqtitle: [15, 16], ptbar: [17, 18], psize: [19, 20], pwsnorm: [21, 22],
};

function cursorFile(colour, [hx, hy]) {
  const size = 32;
  const header = Buffer.alloc(40);
  header.writeUInt32LE(40, 0);
  header.writeInt32LE(size, 4);
  header.writeInt32LE(2 * size, 8);
  header.writeUInt16LE(1, 12);
  header.writeUInt16LE(24, 14);
  const colours = Buffer.alloc(size * size * 3);
  const mask = Buffer.alloc(size * 4);
  for (let y = 0; y < size; ++y) {
    for (let x = 0; x < size; ++x) {
      const row = size - 1 - y;  // bottom row first
      colours.writeUIntLE(colour, (row * size + x) * 3, 3);
      // The arrow: x <= y within the top 20 rows is drawn; the rest has its mask bit set.
      if (!(x <= y && y < 20)) mask[row * 4 + (x >> 3)] |= 0x80 >> (x & 7);
    }
  }
  const image = Buffer.concat([header, colours, mask]);
  const directory = Buffer.alloc(22);
  directory.writeUInt16LE(2, 2);
  directory.writeUInt16LE(1, 4);
  directory.writeUInt8(size, 6);
  directory.writeUInt8(size, 7);
  directory.writeUInt16LE(hx, 10);
  directory.writeUInt16LE(hy, 12);
  directory.writeUInt32LE(image.length, 14);
  directory.writeUInt32LE(22, 18);
  return Buffer.concat([directory, image]);
}

function riffChunk(id, body) {
  const head = Buffer.alloc(8);
  head.write(id, 0, "latin1");
  head.writeUInt32LE(body.length, 4);
  return Buffer.concat([head, body, Buffer.alloc(body.length % 2)]);
}

function animatedCursor(frames, seq) {
  const anih = Buffer.alloc(36);
  anih.writeUInt32LE(36, 0);
  anih.writeUInt32LE(frames.length, 4);
  anih.writeUInt32LE(seq.length, 8);
  anih.writeUInt32LE(10, 28);
  anih.writeUInt32LE(3, 32);
  const steps = Buffer.alloc(4 * seq.length);
  seq.forEach((s, i) => steps.writeUInt32LE(s, 4 * i));
  const list = Buffer.concat([Buffer.from("fram", "latin1"), ...frames.map((f) => riffChunk("icon", f))]);
  const body = Buffer.concat([Buffer.from("ACON", "latin1"), riffChunk("anih", anih), riffChunk("seq ", steps), riffChunk("LIST", list)]);
  return riffChunk("RIFF", body);
}

export function writeTestCursors(dir) {
  Object.entries(testCursors).forEach(([name, hotspot], i) => {
    const colour = (0x204080 + i * 0x181008) & 0xffffff;
    const bytes = name === "eqslid"
      ? animatedCursor([cursorFile(0x00ff00, [0, 0]), cursorFile(colour, hotspot)], [1, 0])
      : cursorFile(colour, hotspot);
    fs.writeFileSync(`${dir}/${name}.cur`, bytes);
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [command, ...files] = process.argv.slice(2);
  if (command === "letters-run-out" && files.length === 1) {
    const bmp = readBmp24(files[0]);
    for (const [state, row] of Object.entries(letterRows)) runOutOfSeparators(bmp, row, runOutRows[state]);
    bmp.save();
  } else if (command === "tint" && files.length > 0) {
    for (const file of files) {
      const bmp = readBmp24(file);
      tint(bmp);
      bmp.save();
    }
  } else if (command === "resize" && files.length > 2) {
    const [width, height] = files.slice(0, 2).map(Number);
    for (const file of files.slice(2)) resize(file, width, height);
  } else if (command === "cursors" && files.length === 1) {
    writeTestCursors(files[0]);
  } else {
    console.error("usage: node skin_bmp.mjs letters-run-out GEN_BMP | tint BMP... | resize WIDTH HEIGHT BMP... | cursors SKIN_DIR");
    process.exit(2);
  }
}
