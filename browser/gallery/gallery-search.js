// The gallery's search by the words of the skins' texts, OUTDIR/assets/gallery-search.js, and the
// reading of the data's scripts, which the batch may still be writing.
//
// The batch writes (see src/batch/gallery_search.h):
//   assets/search-XXX.js     W(bucket, chunk, "word word ...", [n, line, piece, step, piece, ...,
//                            n, ...]) per chunk of the data: the words (in byte order), then for
//                            each in turn the number n of skins whose texts have it and, for each,
//                            the report line (the first whole, then the steps from the one before)
//                            and the piece of the text where it first is; XXX is the bucket in three
//                            hex digits. A string and numbers run far faster than an object literal
//                            of a thousand keys.
//   assets/search-text-B.js  L(line, [piece, ...]) for the skins at report lines 25 B to 25 B + 24
//                            that have texts: the trimmed lines of their texts, long ones cut.
// A word is folded (fold below) and its bucket is the hash of its first four code points (the
// whole word when shorter), so a typed prefix of four or more finds, in one file, every word it
// starts; a shorter one finds the words equal to it. Files are read only when a search asks, a
// few kept: a hundred thousand skins carry far more text than a page can hold.
"use strict";
window.GallerySearch = (() => {
  const keyLength = 4;
  const wordMax = 40;
  const bucketCount = 1024;
  const blockSkins = 25;
  // A bucket read is kept while its words are typed, and the last other one: one may be megabytes.
  const keptBuckets = 4;
  const keptBlocks = 40;

  // Capitals to small letters, letters with marks to the letters without, the marks dropped,
  // final sigma as sigma: what the batch does to the texts' words, and the names' filter to names.
  const fold = (text) => text.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase().replace(/\u03c2/g, "\u03c3");
  const wordsOf = (folded) => folded.match(/[\p{L}\p{N}]+/gu) ?? [];
  const encoder = new TextEncoder();

  function bucketOf(word) {
    const key = [...word].slice(0, keyLength).join("");
    let hash = 2166136261;
    for (const byte of encoder.encode(key)) hash = Math.imul(hash ^ byte, 16777619) >>> 0;
    return hash % bucketCount;
  }

  // ---- Reading scripts the batch may be writing ---------------------------------------------------

  // A script read while the batch was writing its last line ends in half a statement: it does not
  // run at all, and is read again a little later (its URL changed, so no cache answers).
  const broken = new WeakSet();
  let firstChunkBroken = false;
  window.addEventListener("error", (event) => {
    const script = document.currentScript;
    if (!script || !("galleryData" in script.dataset)) return;
    broken.add(script);
    if (script.src.endsWith("/gallery-index-0.js")) firstChunkBroken = true;
    event.preventDefault();
  });

  // Reads src, then done(true); done(false) when it cannot be read.
  function loadScript(src, done) {
    let tries = 0;
    const attempt = () => {
      const script = document.createElement("script");
      script.dataset.galleryData = "";
      script.src = tries === 0 ? src : `${src}?again=${tries}`;
      script.addEventListener("load", () => {
        script.remove();
        if (!broken.has(script)) done(true);
        else setTimeout(attempt, Math.min(2000, 100 * 2 ** tries++));
      });
      script.addEventListener("error", () => { script.remove(); done(false); });
      document.head.append(script);
    };
    attempt();
  }

  // ---- The words' buckets ---------------------------------------------------------------------------

  // bucket -> { parts: the W() lines read ({ words, postings }), generation, loading, waiting: callbacks }
  const buckets = new Map();
  const filling = new Map();  // bucket -> parts of the script being read
  window.W = (bucket, chunk, words, postings) => { filling.get(bucket)?.push({ words: words.split(" "), postings }); };

  function loadBucket(bucket, generation) {
    let entry = buckets.get(bucket);
    if (!entry) {
      entry = { parts: null, generation: null, loading: false, waiting: [] };
      buckets.set(bucket, entry);
    }
    if (entry.loading) return;
    entry.loading = true;
    const parts = [];
    filling.set(bucket, parts);
    loadScript(`assets/search-${bucket.toString(16).padStart(3, "0")}.js`, (ok) => {
      filling.delete(bucket);
      entry.loading = false;
      entry.parts = ok ? parts : [];
      entry.generation = generation;
      hitCache.clear();
      // The least recently used go first.
      buckets.delete(bucket);
      buckets.set(bucket, entry);
      for (const [old, e] of buckets) {
        if (buckets.size <= keptBuckets) break;
        if (!e.loading && old !== bucket) buckets.delete(old);
      }
      const waiting = entry.waiting;
      entry.waiting = [];
      for (const callback of waiting) callback();
    });
  }

  // The skins whose texts have word (starting with it when prefix): report line -> piece.
  const hitCache = new Map();
  function hitsOf(parts, word, prefix) {
    const cacheKey = `${prefix ? "^" : "="}${word}`;
    const known = hitCache.get(cacheKey);
    if (known) return known;
    const hits = new Map();
    // The n skins of the postings at `at`.
    const add = (postings, at, n) => {
      let line = 0;
      for (let i = at; i < at + 2 * n; i += 2) {
        line += postings[i];
        if (!hits.has(line)) hits.set(line, postings[i + 1]);
      }
    };
    for (const { words, postings } of parts) {
      let at = 0;
      for (const w of words) {
        const n = postings[at];
        if (prefix ? w.startsWith(word) : w === word) add(postings, at + 1, n);
        at += 1 + 2 * n;
      }
    }
    hitCache.set(cacheKey, hits);
    return hits;
  }

  const none = new Map();

  // For each folded word of a query, the skins whose texts have it (the last word as a prefix
  // once it has four code points): a Map report line -> piece; null while a bucket is first
  // read. generation changes when the data has grown: a bucket read before is then read again.
  // Whenever a bucket is being read, ready() is called once all are.
  function textHits(words, generation, ready) {
    // Only the hits of the words typed are kept: a common word's are a hundred thousand skins.
    for (const key of hitCache.keys()) if (!words.includes(key.slice(1))) hitCache.delete(key);
    const needed = new Set(words.map(bucketOf));
    const others = [...buckets.keys()].filter((b) => !needed.has(b) && !buckets.get(b).loading);
    for (const old of others.slice(0, -1)) buckets.delete(old);
    let missing = false;
    const loading = new Set();
    const result = words.map((word, k) => {
      const length = [...word].length;
      if (length > wordMax) return none;
      const bucket = bucketOf(word);
      if (buckets.get(bucket)?.generation !== generation) loadBucket(bucket, generation);
      const entry = buckets.get(bucket);
      if (entry.loading) loading.add(entry);
      if (!entry.parts) {
        missing = true;
        return null;
      }
      return hitsOf(entry.parts, word, k === words.length - 1 && length >= keyLength);
    });
    let left = loading.size;
    for (const entry of loading) entry.waiting.push(() => { if (--left === 0) ready(); });
    return missing ? null : result;
  }

  // ---- The texts' pieces ----------------------------------------------------------------------------

  const blocks = new Map();  // block -> { lines: Map line -> pieces, generation, loading, waiting }
  const fillingBlocks = new Map();  // block -> Map being filled
  window.L = (line, pieces) => { fillingBlocks.get(Math.floor(line / blockSkins))?.set(line, pieces); };

  function loadBlock(block, generation) {
    let entry = blocks.get(block);
    if (!entry) {
      entry = { lines: null, generation: null, loading: false, waiting: [] };
      blocks.set(block, entry);
    }
    if (entry.loading) return entry;
    entry.loading = true;
    const lines = new Map();
    fillingBlocks.set(block, lines);
    loadScript(`assets/search-text-${block}.js`, () => {
      fillingBlocks.delete(block);
      Object.assign(entry, { lines, generation, loading: false });
      blocks.delete(block);
      blocks.set(block, entry);
      for (const [old, e] of blocks) {
        if (blocks.size <= keptBlocks) break;
        if (!e.loading && old !== block) blocks.delete(old);
      }
      const waiting = entry.waiting;
      entry.waiting = [];
      for (const callback of waiting) callback();
    });
    return entry;
  }

  // The piece of the skin at line; undefined while its block is being read, which then calls
  // ready(); "" when the block has no such piece.
  function piece(line, index, generation, ready) {
    const block = Math.floor(line / blockSkins);
    const entry = blocks.get(block);
    const text = entry?.lines?.get(line)?.[index];
    if (text !== undefined) return text;
    if (entry && !entry.loading && entry.generation === generation) return "";
    loadBlock(block, generation).waiting.push(ready);
    return undefined;
  }

  return { fold, wordsOf, textHits, piece, loadScript, firstChunkBroken: () => firstChunkBroken };
})();
