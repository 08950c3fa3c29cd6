// Made-up gallery data in the chunked form skinslice-batch --gallery writes (see
// src/batch/gallery.h), for the browser tests and the measurement that serve more skins than
// run.sh converts: whole records, as report.jsonl has them, split into index and details lines.

// A record's line in assets/gallery-index-N.js: what its card and the filter need.
export function indexLine(r) {
  const warnings = r.warnings ?? [];
  return `S(${JSON.stringify({
    name: r.name, href: r.href, source: r.source, outcome: r.outcome, duplicate_of: r.duplicate_of ?? null,
    reused: r.reused ?? false, error: r.error ?? null, files: r.files, sheets: r.sheets, main_window: r.main_window,
    classic: r.classic, warning_count: warnings.length, warning_codes: [...new Set(warnings.map((w) => w.code))],
  })});\n`;
}

// A record's line in assets/gallery-details-N.js, line being its place in the report.
export function detailsLine(r, line) {
  return `D(${line},${JSON.stringify({ md5: r.md5 ?? null, sha256: r.sha256 ?? null, warnings: r.warnings ?? [] })});\n`;
}

// The files of the data for records, by URL path: chunks of chunkSkins records, each index chunk
// but the last linking the next. `written` of them only, when given: as a batch still running has
// written them, which links the next chunk when it writes that chunk's first record.
export function chunkFiles(records, chunkSkins = 1000, written = records.length) {
  const files = {};
  const chunks = Math.max(1, Math.ceil(records.length / chunkSkins));
  for (let n = 0; n < chunks; ++n) {
    if (n > 0 && n * chunkSkins >= written) break;
    const part = records.slice(n * chunkSkins, Math.min((n + 1) * chunkSkins, written));
    let index = part.map(indexLine).join("");
    if (n + 1 < chunks && (n + 1) * chunkSkins < written) index += `M(${n + 1});\n`;
    files[`/assets/gallery-index-${n}.js`] = index;
    files[`/assets/gallery-details-${n}.js`] = part.map((r, i) => detailsLine(r, n * chunkSkins + i)).join("");
  }
  return files;
}

// ---- The search by the words of the texts (src/batch/gallery_search.h) ----------------------------

const keyLength = 4;
const wordMax = 40;
const bucketCount = 1024;
const blockSkins = 25;
const pieceBytes = 100;
const cutMark = "\u2026";

// Folded as the page folds a query; the batch's tables give the same words.
export const fold = (text) => text.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase().replace(/\u03c2/g, "\u03c3");
export const wordsOf = (text) => fold(text).match(/[\p{L}\p{N}]+/gu) ?? [];

export function bucketOf(word) {
  let hash = 2166136261;
  for (const byte of Buffer.from([...word].slice(0, keyLength).join(""))) hash = Math.imul(hash ^ byte, 16777619) >>> 0;
  return hash % bucketCount;
}

export const bucketFile = (bucket) => `/assets/search-${bucket.toString(16).padStart(3, "0")}.js`;
export const textFile = (block) => `/assets/search-text-${block}.js`;

const trim = (s) => s.replace(/^[ \t\r\f\v]+|[ \t\r\f\v]+$/g, "");

// A trimmed line in pieces of at most pieceBytes bytes, cut at a space that keeps half, else
// between characters; each cut end marked.
function linePieces(line) {
  if (line.length <= pieceBytes / 3 || Buffer.byteLength(line) <= pieceBytes) return line === "" ? [] : [line];
  const pieces = [];
  let bytes = Buffer.from(line);
  let cutBefore = false;
  while (bytes.length > 0) {
    let end = bytes.length;
    if (end > pieceBytes) {
      const space = bytes.lastIndexOf(0x20, pieceBytes);
      if (space >= pieceBytes / 2) end = space;
      else for (end = pieceBytes; end > 0 && (bytes[end] & 0xc0) === 0x80; --end);
    }
    let piece = (cutBefore ? cutMark : "") + trim(bytes.subarray(0, end).toString());
    bytes = Buffer.from(trim(bytes.subarray(end).toString()));
    if (bytes.length > 0) piece += cutMark;
    pieces.push(piece);
    cutBefore = true;
  }
  return pieces;
}

export function textPieces(texts) {
  const seen = new Set();
  const pieces = [];
  for (const { text } of texts) {
    for (const line of text.split("\n")) {
      for (const piece of linePieces(trim(line))) {
        if (wordsOf(piece).length > 0 && !seen.has(piece)) {
          seen.add(piece);
          pieces.push(piece);
        }
      }
    }
  }
  return pieces;
}

// The search's files for records (their texts: [{ file, text }]), by URL path, as a batch that
// has written `written` of them has written them: every bucket, the blocks of texts begun, and
// the words of each chunk closed (a chunk closes when the next begins, the last at the end).
export function searchFiles(records, chunkSkins = 1000, written = records.length) {
  const files = {};
  for (let b = 0; b < bucketCount; ++b) files[bucketFile(b)] = "";
  const texts = [];
  for (let block = 0; block * blockSkins < Math.max(written, 1); ++block) texts.push([]);
  let words = new Map();
  const closeChunk = (chunk) => {
    const buckets = new Map();
    // In code unit order: the batch's byte order for the words of made-up texts, which are ASCII.
    for (const word of [...words.keys()].sort()) {
      const b = bucketOf(word);
      if (!buckets.has(b)) buckets.set(b, { names: [], postings: [] });
      const { list } = words.get(word);
      buckets.get(b).names.push(word);
      const { postings } = buckets.get(b);
      postings.push(list.length / 2);
      for (const n of list) postings.push(n);
    }
    for (const [b, { names, postings }] of buckets) {
      files[bucketFile(b)] += `W(${b},${chunk},${JSON.stringify(names.join(" "))},[${postings.join(",")}]);\n`;
    }
    words = new Map();
  };
  for (let line = 0; line < written; ++line) {
    if (line > 0 && line % chunkSkins === 0) closeChunk(line / chunkSkins - 1);
    const r = records[line];
    if (r.outcome === "duplicate" || !r.texts?.length) continue;
    const pieces = textPieces(r.texts);
    if (pieces.length === 0) continue;
    texts[Math.floor(line / blockSkins)].push(`L(${line},${JSON.stringify(pieces)});\n`);
    pieces.forEach((piece, p) => {
      for (const word of wordsOf(piece)) {
        if ([...word].length > wordMax) continue;
        let postings = words.get(word);
        if (!postings) words.set(word, postings = { last: 0, list: [] });
        if (postings.list.length > 0 && postings.last === line) continue;
        postings.list.push(line - postings.last, p);
        postings.last = line;
      }
    });
  }
  if (written === records.length && written > 0) closeChunk(Math.floor((written - 1) / chunkSkins));
  texts.forEach((lines, block) => { files[textFile(block)] = lines.join(""); });
  return files;
}
