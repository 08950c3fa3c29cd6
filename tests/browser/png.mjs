// A small PNG reader and writer for the browser tests: screenshots and the converter's PNG files
// are compared as RGBA pixels. Reads every non-interlaced colour type and bit depth of the format
// (with tRNS); writes 8-bit RGBA, filter 0, for test fixtures.
import assert from "node:assert/strict";

import zlib from "node:zlib";

const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const channelsOf = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// { width, height, data } with data 4 bytes (R, G, B, A) per pixel, rows top-down.
export function decodePng(bytes) {
  if (!Buffer.from(bytes.subarray(0, 8)).equals(signature)) throw new Error("not a PNG file");
  let at = 8;
  let header = null;
  let palette = null;
  let transparency = null;
  const idat = [];
  while (at + 8 <= bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    at += 12 + length;
    if (type === "IHDR") {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colorType: body[9], interlace: body[12] };
    } else if (type === "PLTE") {
      palette = body;
    } else if (type === "tRNS") {
      transparency = body;
    } else if (type === "IDAT") {
      idat.push(body);
    } else if (type === "IEND") {
      break;
    }
  }
  if (!header) throw new Error("PNG without IHDR");
  const { width, height, depth, colorType, interlace } = header;
  if (interlace !== 0) throw new Error("interlaced PNG files are not read here");
  const channels = channelsOf[colorType];
  if (!channels) throw new Error(`PNG colour type ${colorType}`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const bitsPerPixel = channels * depth;
  const stride = Math.ceil((width * bitsPerPixel) / 8);
  const step = Math.max(1, bitsPerPixel >> 3);
  const rows = Buffer.alloc(stride * height);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= step ? out[i - step] : 0;
      const b = previous[i];
      const c = i >= step ? previous[i - step] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      if (predictor === undefined) throw new Error(`PNG filter ${filter}`);
      out[i] = (line[i] + predictor) & 0xff;
    }
    previous = out;
  }
  // Sample k of row y, scaled to 8 bits.
  const max = (1 << depth) - 1;
  const sample = (row, index) => {
    if (depth === 8) return row[index];
    if (depth === 16) return row[index * 2];
    const bit = index * depth;
    return (row[bit >> 3] >> (8 - depth - (bit & 7))) & max;
  };
  const raw16 = (row, index) => (depth === 16 ? row.readUInt16BE(index * 2) : sample(row, index));
  const scale = (v) => (depth === 16 ? v : depth === 8 ? v : Math.round((v * 255) / max));
  const data = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const row = rows.subarray(y * stride, (y + 1) * stride);
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 4;
      let rgba;
      if (colorType === 3) {
        const index = sample(row, x);
        rgba = [palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2],
          transparency && index < transparency.length ? transparency[index] : 255];
      } else if (colorType === 0 || colorType === 4) {
        const g = scale(sample(row, x * channels));
        const key = transparency && colorType === 0 && raw16(row, x * channels) === transparency.readUInt16BE(0);
        rgba = [g, g, g, colorType === 4 ? scale(sample(row, x * channels + 1)) : key ? 0 : 255];
      } else {
        const [r, g, b] = [0, 1, 2].map((k) => scale(sample(row, x * channels + k)));
        const key = transparency && colorType === 2 && [0, 1, 2].every((k) => raw16(row, x * channels + k) === transparency.readUInt16BE(k * 2));
        rgba = [r, g, b, colorType === 6 ? scale(sample(row, x * channels + 3)) : key ? 0 : 255];
      }
      data.set(rgba, o);
    }
  }
  return { width, height, data };
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buffer) {
  let c = 0xffffffff;
  for (const byte of buffer) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, body) {
  const out = Buffer.alloc(12 + body.length);
  out.writeUInt32BE(body.length, 0);
  out.write(type, 4, "latin1");
  body.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + body.length)), 8 + body.length);
  return out;
}

// data: 4 bytes per pixel, rows top-down.
export function encodePng(width, height, data) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; ++y) {
    Buffer.from(data.buffer, data.byteOffset + y * width * 4, width * 4).copy(raw, y * (width * 4 + 1) + 1);
  }
  return Buffer.concat([signature, chunk("IHDR", header), chunk("IDAT", zlib.deflateSync(raw)), chunk("IEND", Buffer.alloc(0))]);
}

// The pixel at x, y of a decoded picture as 0xRRGGBBAA, and written out.
export const pixel = (image, x, y) => image.data.readUInt32BE((y * image.width + x) * 4);
export const hex = (v) => `#${v.toString(16).padStart(8, "0")}`;

// The positions where two pictures of one size differ (skip(x, y): left out), the first few
// described; "" when none do.
export function differences(got, want, skip = () => false) {
  assert.deepEqual([got.width, got.height], [want.width, want.height], "picture size");
  let count = 0;
  const first = [];
  for (let y = 0; y < want.height; ++y) {
    for (let x = 0; x < want.width; ++x) {
      if (skip(x, y) || pixel(got, x, y) === pixel(want, x, y)) continue;
      if (++count <= 5) first.push(`(${x},${y}) ${hex(pixel(got, x, y))} not ${hex(pixel(want, x, y))}`);
    }
  }
  return count === 0 ? "" : `${count} pixels differ: ${first.join(", ")}`;
}
