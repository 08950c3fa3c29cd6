// The gallery of a converted collection (skinslice-batch --gallery), OUTDIR/assets/gallery.js.
//
// The data comes in chunks of skins, in report order. assets/gallery-index-N.js calls S() once per
// skin with what its card and the filter need:
//   { name, href, source, outcome: "converted" | "failed" | "not a skin" | "duplicate",
//     duplicate_of, reused, error: null | { class, message, file }, files, sheets, main_window,
//     classic, warning_count, warning_codes, archive }
// where href is the skin's folder as a URL segment, archive null or the skin's archive as a URL
// relative to that folder, source the input's file name, sheets the stems
// of the sheets it has, main_window tells that classic/window-main.png was written, and
// warning_codes are the distinct codes of its warnings; and it ends with M(N + 1) when the batch
// went on to the next chunk. assets/gallery-details-N.js calls D(line, { md5, sha256, warnings:
// [{ code, file, message }] }) for the same skins, line being the skin's place in the report: it
// is read only when a card built needs its warnings' texts. The page shows the cards of chunk 0 as
// soon as it has run, then reads the next chunks one script at a time (a page opened from disk may
// not fetch() a file), so that it paints and answers input between them. A duplicate (an input
// with the bytes of an earlier one, named by duplicate_of) is no card of its own: it joins the card
// of that skin as one more of its copies. Collections run to a hundred thousand skins, so only the
// cards near the visible part of the list are built (all cards have one size, which makes the
// list's height known without them), their images load lazily, and a card that leaves the page
// drops its images' requests. Every text from the data goes into the page as text, never as
// markup.
"use strict";
(() => {
  // ---- The data ----------------------------------------------------------------------------------

  const records = [];  // the skins that have cards, in report order
  const byName = new Map();  // name -> index in records
  const searchText = [];  // per record: its names and its copies', with their file names, in lower case
  const counts = { converted: 0, failed: 0, notSkins: 0, warned: 0, duplicates: 0 };
  const chunkStarts = [0];  // per chunk read or being read: the report line of its first skin
  let lines = 0;  // skins read, duplicates included
  let linked = 0;  // the last chunk the data links to
  let joined = false;  // a duplicate joined a card read before the chunk being read
  let chunkFirstRecord = 0;  // the first record of the chunk being read
  const dirty = new Set();  // indices of cards to build anew: they gained a copy
  // Records share their sheets' and codes' lists: tens of thousands of skins have a few kinds.
  const shared = new Map();
  const sharedList = (list) => {
    const key = list.join("\n");
    const known = shared.get(key);
    if (known) return known;
    shared.set(key, list);
    return list;
  };
  const searchTextOf = (r) => (r.copies ? [r, ...r.copies] : [r]).map((c) => `${c.name}\n${c.source}`).join("\n").toLowerCase();

  window.S = (skin) => {
    const line = lines++;
    const firstIndex = skin.outcome === "duplicate" ? byName.get(skin.duplicate_of) : undefined;
    if (firstIndex !== undefined) {
      const first = records[firstIndex];
      (first.copies ??= []).push({ name: skin.name, source: skin.source });
      searchText[firstIndex] = searchTextOf(first);
      ++counts.duplicates;
      if (firstIndex < chunkFirstRecord) joined = true;
      dirty.add(firstIndex);
      return;
    }
    // Only what the page uses, in one shape for all: small objects for a hundred thousand skins.
    const record = {
      name: skin.name, href: skin.href, source: skin.source, outcome: skin.outcome, error: skin.error,
      files: skin.files, sheets: sharedList(skin.sheets), main_window: skin.main_window,
      warning_count: skin.warning_count, warning_codes: sharedList(skin.warning_codes), line, copies: null,
      archive: skin.archive ?? null,
    };
    byName.set(record.name, records.length);
    records.push(record);
    searchText.push(searchTextOf(record));
    if (record.outcome === "converted") ++counts.converted;
    else if (record.outcome === "failed") ++counts.failed;
    else if (record.outcome === "not a skin") ++counts.notSkins;
    if (record.warning_count > 0) ++counts.warned;
  };
  window.M = (chunk) => { linked = Math.max(linked, chunk); };

  // The warnings' texts of the skins whose details were read, by report line; only a few chunks'
  // at a time, those of the cards built last.
  const warningTexts = new Map();
  const detailsChunks = new Map();  // chunk -> whether its script has run, oldest first
  const keptDetailsChunks = 8;
  window.D = (line, details) => {
    if (details.warnings.length > 0) warningTexts.set(line, details.warnings);
  };

  function chunkOf(line) {
    let low = 0;
    let high = chunkStarts.length - 1;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (chunkStarts[mid] <= line) low = mid;
      else high = mid - 1;
    }
    return low;
  }

  function warningsTitle(record) {
    const warnings = warningTexts.get(record.line);
    return warnings && warnings.map((w) => `${w.code}${w.file ? ` (${w.file})` : ""}: ${w.message}`).join("\n");
  }

  function readDetails(chunk) {
    if (detailsChunks.has(chunk)) return;
    detailsChunks.set(chunk, false);
    const script = document.createElement("script");
    script.src = `assets/gallery-details-${chunk}.js`;
    script.addEventListener("load", () => {
      script.remove();
      detailsChunks.set(chunk, true);
      for (const [index, el] of shown) {
        const record = records[index];
        if (record.warning_count > 0 && chunkOf(record.line) === chunk) {
          el.querySelector(".warnings").title = warningsTitle(record) ?? "";
        }
      }
      // The oldest chunks read make room; a card built again reads its chunk again.
      for (const [old, read] of detailsChunks) {
        if (detailsChunks.size <= keptDetailsChunks) break;
        if (!read || old === chunk) continue;
        detailsChunks.delete(old);
        const end = old + 1 < chunkStarts.length ? chunkStarts[old + 1] : lines;
        for (let line = chunkStarts[old]; line < end; ++line) warningTexts.delete(line);
      }
    });
    script.addEventListener("error", () => script.remove());
    document.head.append(script);
  }

  // ---- A window of the skin, assembled from its pieces -------------------------------------------

  // Each window is drawn 275 × 116 from four bands: top and bottom run across the whole width,
  // left and right fill the height between them. A cell is [piece, length along the band, fill];
  // fill cells share what the fixed ones leave and repeat their piece to cover it.
  const thumbWidth = 275;
  const thumbHeight = 116;
  const titleRow = [["til", 25], ["tif", 25, true], ["tic", 100], ["tif", 25, true], ["tir", 25]];
  const frames = {
    pledit: { top: [20, titleRow], bottom: [38, [["bl", 125], ["bf", 25, true], ["br", 150]]],
      left: [12, [["ml", 29, true]]], right: [20, [["mr", 29, true]]] },
    gen: { top: [20, [["til", 25], ["tif", 25, true], ["ticl", 25], ["ticf", 25, true], ["ticr", 25], ["tif", 25, true], ["tir", 25]]],
      bottom: [14, [["bl", 125], ["bf", 25, true], ["br", 125]]],
      left: [11, [["ml", 29, true], ["mbl", 24]]], right: [8, [["mr", 29, true], ["mbr", 24]]] },
    video: { top: [20, titleRow], bottom: [38, [["bl", 125], ["bf", 25, true], ["br", 125]]],
      left: [11, [["ml", 29, true]]], right: [8, [["mr", 29, true]]] },
    avs: { top: [15, [["tl", 50], ["tf", 14, true], ["tr", 16]]], bottom: [5, [["bl", 50], ["bf", 14, true], ["br", 16]]],
      left: [7, [["ml", 172, true]]], right: [6, [["mr", 172, true]]] },
  };
  frames.mb = frames.video;
  // The window a card shows: the first of these the skin has.
  const thumbOrder = ["pledit", "gen", "video", "mb", "avs"];
  const windowNames = { pledit: "playlist", gen: "main window", video: "video window", mb: "media browser", avs: "visualisation frame" };

  function element(tag, className, text) {
    const el = document.createElement(tag);
    if (className) el.className = className;
    if (text !== undefined) el.textContent = text;
    return el;
  }

  // An image of a piece; its source is set last, once it is lazy.
  function pieceImage(src, width, height, x, y) {
    const img = element("img");
    img.loading = "lazy";
    img.decoding = "async";
    img.alt = "";
    img.width = width;
    img.height = height;
    img.style.left = `${x}px`;
    img.style.top = `${y}px`;
    if (src !== null) img.src = src;
    return img;
  }

  // Lays a band's cells from `start` over `length` and draws them, images without their source
  // whose pieces are listed in pieces: horizontal bands at height `across` from y, vertical ones
  // at width `across` from x.
  function drawBand(box, pieces, cells, horizontal, x0, y0, length, across) {
    const fixed = cells.reduce((sum, [, size, fill]) => sum + (fill ? 0 : size), 0);
    const fills = cells.filter(([, , fill]) => fill).length;
    const spare = Math.max(0, length - fixed);
    let at = 0;
    let fillIndex = 0;
    for (const [piece, size, fill] of cells) {
      // Spare room split evenly; the last fill takes what rounding leaves.
      const span = fill ? (++fillIndex === fills ? spare - Math.floor(spare / fills) * (fills - 1) : Math.floor(spare / fills)) : size;
      if (span <= 0) continue;
      const [x, y] = horizontal ? [x0 + at, y0] : [x0, y0 + at];
      const [w, h] = horizontal ? [span, across] : [across, span];
      const clip = element("div", "clip");
      Object.assign(clip.style, { left: `${x}px`, top: `${y}px`, width: `${w}px`, height: `${h}px` });
      for (let offset = 0; offset < span; offset += size) {
        const [iw, ih] = horizontal ? [size, across] : [across, size];
        clip.append(pieceImage(null, iw, ih, horizontal ? offset : 0, horizontal ? 0 : offset));
        pieces.push(piece);
      }
      box.append(clip);
      at += span;
    }
  }

  const windowDrawings = new Map();  // stem -> { box, pieces: the piece of each image in order }

  function thumbnail(record) {
    const box = element("div", "thumb");
    if (record.main_window) {
      // The main window as the converter composed it: one image per card.
      box.classList.add("window", "main-window");
      box.title = "main window (classic/window-main.png)";
      const img = pieceImage(`${record.href}/classic/window-main.png`, thumbWidth, thumbHeight, 0, 0);
      box.append(img);
      return box;
    }
    const stem = thumbOrder.find((s) => record.sheets.includes(s));
    if (!stem) {
      box.classList.add("textual");
      box.append(element("p", "note", "No sheet bitmap: only the playlist colours (pledit.css)."));
      return box;
    }
    // Every window of a kind is laid out alike: built once, then copied with the skin's images.
    let drawn = windowDrawings.get(stem);
    if (!drawn) {
      drawn = { box: element("div", "thumb window"), pieces: [] };
      drawn.box.title = `${windowNames[stem]} (${stem}.bmp)`;
      const frame = frames[stem];
      const [topHeight, topCells] = frame.top;
      const [bottomHeight, bottomCells] = frame.bottom;
      const middle = thumbHeight - topHeight - bottomHeight;
      const { box: into, pieces } = drawn;
      drawBand(into, pieces, frame.left[1], false, 0, topHeight, middle, frame.left[0]);
      drawBand(into, pieces, frame.right[1], false, thumbWidth - frame.right[0], topHeight, middle, frame.right[0]);
      drawBand(into, pieces, topCells, true, 0, 0, thumbWidth, topHeight);
      drawBand(into, pieces, bottomCells, true, 0, thumbHeight - bottomHeight, thumbWidth, bottomHeight);
      windowDrawings.set(stem, drawn);
    }
    const copy = drawn.box.cloneNode(true);
    const images = copy.getElementsByTagName("img");
    for (let i = 0; i < images.length; ++i) images[i].src = `${record.href}/web/${stem}_${drawn.pieces[i]}.png`;
    return copy;
  }

  // ---- Cards --------------------------------------------------------------------------------------

  // One formatter for all: toLocaleString() sets one up on each call, which cards built by the
  // dozen at each keystroke would feel.
  const number = new Intl.NumberFormat("en").format;
  const plural = (n, one, many) => `${number(n)} ${n === 1 ? one : many}`;
  const outcomeClass = { converted: "converted", failed: "failed", "not a skin": "not-a-skin" };

  // Cards built for a keystroke show at once with an empty window, drawn in the task after that
  // frame: a window of pieces is a dozen images, and a new list of cards would hold the frame up.
  const pendingWindows = new Map();  // card element -> record

  function drawPendingWindows() {
    for (const [el, record] of pendingWindows) {
      if (el.isConnected) el.querySelector(".thumb.pending").replaceWith(thumbnail(record));
    }
    pendingWindows.clear();
  }

  function card(record, index, later = false) {
    const converted = record.outcome === "converted";
    const el = element(converted ? "a" : "div", `card ${outcomeClass[record.outcome] ?? "failed"}`);
    el.dataset.index = String(index);
    if (converted) el.href = `${record.href}/index.html`;

    if (converted && later) {
      el.append(element("div", "thumb pending"));
      if (pendingWindows.size === 0) requestAnimationFrame(() => setTimeout(drawPendingWindows, 0));
      pendingWindows.set(el, record);
    } else if (converted) {
      el.append(thumbnail(record));
    } else if (record.outcome === "not a skin") {
      const box = element("div", "thumb textual");
      box.append(element("p", "headline", "Not a skin"),
        element("p", "detail", "No file a skin is made of (main.bmp, eqmain.bmp, gen.bmp, pledit.bmp, pledit.txt, …) in this archive."));
      el.append(box);
    } else {
      const error = record.error ?? { class: "", message: "", file: "" };
      const box = element("div", "thumb textual error");
      box.title = `${error.class}: ${error.message}\n${error.file}`;
      box.append(element("p", "error-class", error.class), element("p", "error-message", error.message),
        element("p", "error-file", error.file));
      el.append(box);
    }

    const name = element("p", "name", record.name);
    name.title = record.source;
    const meta = element("p", "meta");
    meta.append(element("span", "outcome", record.outcome));
    if (converted) meta.append(element("span", "files", plural(record.files, "file", "files")));
    if (record.copies) {
      // The same bytes under other names: the card stands for all of them.
      name.append(element("span", "also", ` (also ${record.copies.map((c) => c.name).join(", ")})`));
      name.title = [record, ...record.copies].map((c) => c.source).join("\n");
      const copies = element("span", "copies", plural(record.copies.length + 1, "copy", "copies"));
      copies.title = [record, ...record.copies].map((c) => c.name).join("\n");
      meta.append(copies);
    }
    const warnings = element("span", "warnings", plural(record.warning_count, "warning", "warnings"));
    warnings.classList.toggle("some", record.warning_count > 0);
    if (record.warning_count > 0) {
      // The texts are in the details, read for the cards built.
      const title = warningsTitle(record);
      if (title) warnings.title = title;
      else readDetails(chunkOf(record.line));
    }
    meta.append(warnings);
    if (converted && record.archive) {
      // The skin's archive, in its folder: a link inside the card's link, which the click follows.
      const archive = element("a", "archive", "archive");
      archive.href = `${record.href}/${record.archive}`;
      archive.title = "Download the skin's archive";
      meta.append(archive);
    }
    const codes = element("p", "codes", record.warning_codes.join(", "));
    el.append(name, meta, codes);
    return el;
  }

  // ---- Filtering and the windowed list ------------------------------------------------------------

  const filters = {
    all: () => true,
    converted: (r) => r.outcome === "converted",
    warnings: (r) => r.warning_count > 0,
    failed: (r) => r.outcome === "failed",
    "not-a-skin": (r) => r.outcome === "not a skin",
  };
  const cardWidth = 291;
  const cardHeight = 192;
  const gap = 12;
  const margin = 2;  // rows built above and below the visible ones

  // The indices of the records shown, in one array kept from keystroke to keystroke: a hundred
  // thousand skins filtered anew for each key would leave the collector much to do.
  let matching = new Int32Array(1024);
  let matchCount = 0;
  let matched = null;  // the query and outcome that matching holds, for the records read so far
  let shown = new Map();  // record index -> card element
  let columns = 1;
  let scheduled = false;
  let state = { query: "", show: "all" };

  const cardsBox = () => document.getElementById("cards");

  function layout() {
    const box = cardsBox();
    columns = Math.max(1, Math.floor((box.clientWidth + gap) / (cardWidth + gap)));
    const rows = Math.ceil(matchCount / columns);
    box.style.height = `${Math.max(0, rows * (cardHeight + gap) - gap)}px`;
  }

  // Builds the cards near the view; `later`: their windows are drawn after the next frame.
  function render(later = false) {
    scheduled = false;
    const box = cardsBox();
    const top = box.getBoundingClientRect().top;
    const pitch = cardHeight + gap;
    const firstRow = Math.max(0, Math.floor(-top / pitch) - margin);
    const lastRow = Math.max(firstRow, Math.ceil((window.innerHeight - top) / pitch) + margin);
    const from = firstRow * columns;
    const to = Math.min(matchCount, lastRow * columns);
    const next = new Map();
    for (let i = from; i < to; ++i) {
      const index = matching[i];
      const el = (!dirty.has(index) && shown.get(index)) || card(records[index], index, later);
      el.style.left = `${(i % columns) * (cardWidth + gap)}px`;
      el.style.top = `${Math.floor(i / columns) * pitch}px`;
      next.set(index, el);
    }
    dirty.clear();
    // A card scrolled past (or built anew) drops its images still loading: their requests are
    // cancelled rather than left to hold up those of the cards where the scroll stops.
    for (const [index, el] of shown) {
      if (next.get(index) === el) continue;
      for (const img of el.getElementsByTagName("img")) if (!img.complete) img.removeAttribute("src");
      el.remove();
    }
    // In list order, so that reading and tabbing go from card to card as they stand. The cards
    // kept are in that order already: only those new are put in, between them.
    let at = box.firstChild;
    for (const el of next.values()) {
      if (el === at) at = at.nextSibling;
      else box.insertBefore(el, at);
    }
    shown = next;
  }

  function schedule() {
    if (scheduled) return;
    scheduled = true;
    requestAnimationFrame(() => render());
  }

  // Adds the records from `from` on that match to matching.
  function matchFrom(from, query, test) {
    if (matching.length < records.length) {
      const larger = new Int32Array(Math.max(records.length, 2 * matching.length));
      larger.set(matching.subarray(0, matchCount));
      matching = larger;
    }
    for (let i = from; i < records.length; ++i) {
      if (test(records[i]) && (query === "" || searchText[i].includes(query))) matching[matchCount++] = i;
    }
  }

  // Brings matching up to the state: a query that extends the one matched (a key typed) only
  // narrows the matches; anything else filters every record again.
  function filter() {
    const query = state.query.trim().toLowerCase();
    const test = filters[state.show] ?? filters.all;
    if (matched && matched.show === state.show && query.includes(matched.query)) {
      if (query !== matched.query) {
        let kept = 0;
        for (let i = 0; i < matchCount; ++i) {
          if (searchText[matching[i]].includes(query)) matching[kept++] = matching[i];
        }
        matchCount = kept;
      }
      // Records read since, if any, are matched in full.
      matchFrom(matched.records, query, test);
    } else {
      matchCount = 0;
      matchFrom(0, query, test);
    }
    matched = { query, show: state.show, records: records.length };
  }

  let reading = true;

  function showCounts() {
    document.getElementById("summary").textContent = reading ? `${summary()} Still reading the list…` : summary();
    document.getElementById("no-match").hidden = matchCount > 0 || records.length === 0;
    document.getElementById("shown-count").textContent =
      matchCount === records.length ? "" : `${plural(matchCount, "skin", "skins")} shown`;
  }

  function apply(typed = false) {
    filter();
    for (const button of document.querySelectorAll(".outcomes button")) {
      button.setAttribute("aria-pressed", String(button.dataset.show === state.show));
    }
    showCounts();
    layout();
    render(typed);
    // Kept with the history entry, so that coming back from a skin's page shows the same list; once
    // the keys stop, for each call costs the browser milliseconds, and when the page goes.
    clearTimeout(saveTimer);
    saveTimer = setTimeout(save, 300);
  }

  let saveTimer;
  function save() {
    clearTimeout(saveTimer);
    history.replaceState({ ...history.state, gallery: { ...state } }, "");
  }

  function summary() {
    if (records.length === 0) return "No skins.";
    return `${plural(records.length, "skin", "skins")}: ${number(counts.converted)} converted ` +
      `(${number(counts.warned)} with warnings), ${number(counts.failed)} failed, ` +
      `${plural(counts.notSkins, "not a skin", "not skins")}` +
      (counts.duplicates > 0 ? `; ${plural(counts.duplicates, "more copy", "more copies")} of them.` : ".");
  }

  // ---- Reading the chunks -------------------------------------------------------------------------

  // The chunk that has just run: its cards join the list, and the next chunk, if the data links
  // one, is read.
  function chunkRead(chunk) {
    const query = state.query.trim().toLowerCase();
    if (joined && query !== "") {
      // A copy's name may make an earlier card match.
      matched = null;
      filter();
    } else if (matched) {
      matchFrom(matched.records, matched.query, filters[matched.show] ?? filters.all);
      matched.records = records.length;
    }
    joined = false;
    chunkFirstRecord = records.length;
    if (linked > chunk) {
      chunkStarts.push(lines);
      const script = document.createElement("script");
      script.src = `assets/gallery-index-${chunk + 1}.js`;
      script.addEventListener("load", () => { script.remove(); chunkRead(chunk + 1); });
      // The batch makes a chunk's files before it links them; one gone since is read as empty.
      script.addEventListener("error", () => { script.remove(); linked = chunk + 1; chunkRead(chunk + 1); });
      document.head.append(script);
    } else {
      reading = false;
      performance.mark("gallery-all-read");
    }
    showCounts();
    layout();
    schedule();
  }

  function start() {
    state = { query: "", show: "all", ...(history.state?.gallery ?? {}) };
    const input = document.getElementById("filter-name");
    input.value = state.query;
    input.addEventListener("input", () => { state.query = input.value; apply(true); });
    for (const button of document.querySelectorAll(".outcomes button")) {
      button.addEventListener("click", () => { state.show = button.dataset.show; apply(); });
    }
    window.addEventListener("pagehide", save);
    // A card clicked at once after a key: the state is kept before the page is left.
    cardsBox().addEventListener("click", save, { capture: true });
    window.addEventListener("scroll", schedule, { passive: true });
    window.addEventListener("resize", () => { layout(); schedule(); });
    chunkFirstRecord = records.length;
    apply();
    performance.mark("gallery-cards-shown");
    chunkRead(0);
  }

  // This script is deferred, as is chunk 0 of the data after it: the page is parsed, and chunk 0's
  // S() calls made, by the time DOMContentLoaded comes.
  document.addEventListener("DOMContentLoaded", start);
})();
