// The gallery of a converted collection (skinslice-batch --gallery), OUTDIR/assets/gallery.js.
//
// assets/gallery-data.js calls S() once per skin, in report order, with
//   { name, href, source, md5, sha256, outcome: "converted" | "failed" | "not a skin" | "duplicate",
//     duplicate_of, reused, error: null | { class, message, file }, warnings: [{ code, file, message }],
//     files, sheets, main_window, classic }
// where href is the skin's folder as a URL segment, source the input's file name, sheets the stems
// of the sheets it has, and main_window tells that classic/window-main.png was written. A
// duplicate (an input with the bytes of an earlier one, named by duplicate_of) is no card of its
// own: it joins the card of that skin as one more of its copies. Collections run to tens of
// thousands of skins, so only the cards near the visible part of the list are built (all cards
// have one size, which makes the list's height known without them), their images load lazily, and
// a card that leaves the page drops its images' requests. Every text from the data goes into the
// page as text, never as markup.
"use strict";
(() => {
  const records = [];
  const byName = new Map();
  window.S = (record) => {
    const first = record.outcome === "duplicate" ? byName.get(record.duplicate_of) : undefined;
    if (first) {
      first.copies.push(record);
      return;
    }
    record.copies = [];
    byName.set(record.name, record);
    records.push(record);
  };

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

  function pieceImage(src, width, height, x, y) {
    const img = element("img");
    img.loading = "lazy";
    img.decoding = "async";
    img.alt = "";
    img.width = width;
    img.height = height;
    img.style.left = `${x}px`;
    img.style.top = `${y}px`;
    img.src = src;
    return img;
  }

  // Lays a band's cells from `start` over `length` and draws them: horizontal bands at height
  // `across` from y, vertical ones at width `across` from x.
  function drawBand(box, src, cells, horizontal, x0, y0, length, across) {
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
        clip.append(pieceImage(src(piece), iw, ih, horizontal ? offset : 0, horizontal ? 0 : offset));
      }
      box.append(clip);
      at += span;
    }
  }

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
    box.classList.add("window");
    box.title = `${windowNames[stem]} (${stem}.bmp)`;
    const src = (piece) => `${record.href}/web/${stem}_${piece}.png`;
    const frame = frames[stem];
    const [topHeight, topCells] = frame.top;
    const [bottomHeight, bottomCells] = frame.bottom;
    const middle = thumbHeight - topHeight - bottomHeight;
    drawBand(box, src, frame.left[1], false, 0, topHeight, middle, frame.left[0]);
    drawBand(box, src, frame.right[1], false, thumbWidth - frame.right[0], topHeight, middle, frame.right[0]);
    drawBand(box, src, topCells, true, 0, 0, thumbWidth, topHeight);
    drawBand(box, src, bottomCells, true, 0, thumbHeight - bottomHeight, thumbWidth, bottomHeight);
    return box;
  }

  // ---- Cards --------------------------------------------------------------------------------------

  const plural = (n, one, many) => `${n.toLocaleString("en")} ${n === 1 ? one : many}`;
  const outcomeClass = { converted: "converted", failed: "failed", "not a skin": "not-a-skin" };

  function card(record, index) {
    const converted = record.outcome === "converted";
    const el = element(converted ? "a" : "div", `card ${outcomeClass[record.outcome] ?? "failed"}`);
    el.dataset.index = String(index);
    if (converted) el.href = `${record.href}/index.html`;

    if (converted) {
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
    if (record.copies.length > 0) {
      // The same bytes under other names: the card stands for all of them.
      name.append(element("span", "also", ` (also ${record.copies.map((c) => c.name).join(", ")})`));
      name.title = [record, ...record.copies].map((c) => c.source).join("\n");
      const copies = element("span", "copies", plural(record.copies.length + 1, "copy", "copies"));
      copies.title = [record, ...record.copies].map((c) => c.name).join("\n");
      meta.append(copies);
    }
    const warnings = element("span", "warnings", plural(record.warnings.length, "warning", "warnings"));
    warnings.classList.toggle("some", record.warnings.length > 0);
    if (record.warnings.length > 0) {
      warnings.title = record.warnings.map((w) => `${w.code}${w.file ? ` (${w.file})` : ""}: ${w.message}`).join("\n");
    }
    meta.append(warnings);
    const codes = element("p", "codes", [...new Set(record.warnings.map((w) => w.code))].join(", "));
    el.append(name, meta, codes);
    return el;
  }

  // ---- Filtering and the windowed list ------------------------------------------------------------

  const filters = {
    all: () => true,
    converted: (r) => r.outcome === "converted",
    warnings: (r) => r.warnings.length > 0,
    failed: (r) => r.outcome === "failed",
    "not-a-skin": (r) => r.outcome === "not a skin",
  };
  const cardWidth = 291;
  const cardHeight = 192;
  const gap = 12;
  const margin = 2;  // rows built above and below the visible ones

  let lowerNames = [];  // per record: its names and its copies', with their file names
  let matching = [];  // indices into records
  let shown = new Map();  // record index -> card element
  let columns = 1;
  let scheduled = false;

  const cardsBox = () => document.getElementById("cards");

  function layout() {
    const box = cardsBox();
    columns = Math.max(1, Math.floor((box.clientWidth + gap) / (cardWidth + gap)));
    const rows = Math.ceil(matching.length / columns);
    box.style.height = `${Math.max(0, rows * (cardHeight + gap) - gap)}px`;
  }

  function render() {
    scheduled = false;
    const box = cardsBox();
    const top = box.getBoundingClientRect().top;
    const pitch = cardHeight + gap;
    const firstRow = Math.max(0, Math.floor(-top / pitch) - margin);
    const lastRow = Math.max(firstRow, Math.ceil((window.innerHeight - top) / pitch) + margin);
    const from = firstRow * columns;
    const to = Math.min(matching.length, lastRow * columns);
    const next = new Map();
    for (let i = from; i < to; ++i) {
      const index = matching[i];
      const el = shown.get(index) ?? card(records[index], index);
      el.style.left = `${(i % columns) * (cardWidth + gap)}px`;
      el.style.top = `${Math.floor(i / columns) * pitch}px`;
      next.set(index, el);
    }
    // A card scrolled past drops its images: their requests are cancelled rather than left to hold
    // up those of the cards where the scroll stops.
    for (const [index, el] of shown) {
      if (!next.has(index)) for (const img of el.querySelectorAll("img")) img.removeAttribute("src");
    }
    // In list order, so that reading and tabbing go from card to card as they stand.
    box.replaceChildren(...next.values());
    shown = next;
  }

  function schedule() {
    if (scheduled) return;
    scheduled = true;
    requestAnimationFrame(render);
  }

  function apply(state) {
    const query = state.query.trim().toLowerCase();
    const test = filters[state.show] ?? filters.all;
    matching = [];
    for (let i = 0; i < records.length; ++i) {
      if (test(records[i]) && (query === "" || lowerNames[i].includes(query))) matching.push(i);
    }
    for (const button of document.querySelectorAll(".outcomes button")) {
      button.setAttribute("aria-pressed", String(button.dataset.show === state.show));
    }
    document.getElementById("no-match").hidden = matching.length > 0 || records.length === 0;
    document.getElementById("shown-count").textContent =
      matching.length === records.length ? "" : `${plural(matching.length, "skin", "skins")} shown`;
    layout();
    render();
    // Kept with the history entry, so that coming back from a skin's page shows the same list.
    history.replaceState({ ...history.state, gallery: state }, "");
  }

  function summary() {
    const count = (test) => records.reduce((n, r) => n + (test(r) ? 1 : 0), 0);
    const converted = count(filters.converted);
    const failed = count(filters.failed);
    const notSkins = count(filters["not-a-skin"]);
    const warned = count(filters.warnings);
    const duplicates = records.reduce((n, r) => n + r.copies.length, 0);
    if (records.length === 0) return "No skins.";
    return `${plural(records.length, "skin", "skins")}: ${converted.toLocaleString("en")} converted ` +
      `(${warned.toLocaleString("en")} with warnings), ${failed.toLocaleString("en")} failed, ` +
      `${plural(notSkins, "not a skin", "not skins")}` +
      (duplicates > 0 ? `; ${plural(duplicates, "more copy", "more copies")} of them.` : ".");
  }

  function start() {
    lowerNames = records.map((r) => [r, ...r.copies].flatMap((c) => [c.name, c.source]).join("\n").toLowerCase());
    document.getElementById("summary").textContent = summary();
    const state = { query: "", show: "all", ...(history.state?.gallery ?? {}) };
    const input = document.getElementById("filter-name");
    input.value = state.query;
    input.addEventListener("input", () => { state.query = input.value; apply(state); });
    for (const button of document.querySelectorAll(".outcomes button")) {
      button.addEventListener("click", () => { state.show = button.dataset.show; apply(state); });
    }
    window.addEventListener("scroll", schedule, { passive: true });
    window.addEventListener("resize", () => { layout(); schedule(); });
    apply(state);
    performance.mark("gallery-cards-shown");
  }

  // This script is deferred, as is the data after it: the page is parsed, and every S() call made,
  // by the time DOMContentLoaded comes.
  document.addEventListener("DOMContentLoaded", start);
})();
