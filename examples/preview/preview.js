// The skin preview page's script. It runs in the page's head, before the body is laid out, and
// reads the list of files in web/ from the element #web-files (null: every file taken as
// written). The page is served from two places: beside a skin's web/ (scripts/preview.sh) and as
// OUTDIR/<name>/index.html of skinslice-batch --gallery, where this file is shared in OUTDIR/assets.
// Every URL it makes is relative to the page, never to this file, so both work alike.
"use strict";
(() => {
  const webFiles = JSON.parse(document.getElementById("web-files").textContent);
  const written = (name) => webFiles === null || webFiles.includes(name);
  const sheets = ["gen", "pledit", "video", "mb", "avs"];
  const letters = [..."abcdefghijklmnopqrstuvwxyz"];
  const sheetPresent = (stem) =>
    webFiles === null || webFiles.some((f) => f.startsWith(`${stem}_`) && f.endsWith(".png"));

  // Which piece each part of a window shows: [selector, piece, piece while the pointer is over the
  // window]. Title bars show the inactive pieces (_ti*) and switch to the active ones (_ta*) under
  // the pointer, as web/gen_l.css does for the title letters.
  const titleFrame = [
    [".S_tl", "til", "tal"], [".S_tf", "tif", "taf"], [".S_tc", "tic", "tac"], [".S_tr", "tir", "tar"],
    [".S_ml", "ml"], [".S_mr", "mr"], [".S_bl", "bl"], [".S_bf", "bf"], [".S_br", "br"],
  ];
  const frameOf = (stem, extra = []) =>
    [...titleFrame, ...extra].map(([selector, ...pieces]) => [selector.replace("S", stem), ...pieces]);
  const windowParts = {
    gen: ["#gen-window", [
      [".gen_tl", "til", "tal"], [".gen_tcl", "ticl", "tacl"], [".skin_gen_tcc", "ticf", "tacf"],
      [".gen_tcr", "ticr", "tacr"], [".gen_tf", "tif", "taf"], [".gen_tr", "tir", "tar"],
      [".gen_ml", "ml"], [".gen_mbl", "mbl"], [".gen_mr", "mr"], [".gen_mbr", "mbr"],
      [".gen_bl", "bl"], [".gen_bf", "bf"], [".gen_br", "br"],
    ]],
    pledit: ["#pledit-window", frameOf("pledit", [[".pledit_bx", "bx"]])],
    video: ["#video-window", frameOf("video")],
    mb: ["#mb-window", frameOf("mb")],
    avs: ["#avs-window", [
      [".avs_tl", "tl"], [".avs_tf", "tf"], [".avs_tr", "tr"], [".avs_ml", "ml"], [".avs_mr", "mr"],
      [".avs_bl", "bl"], [".avs_bf", "bf"], [".avs_br", "br"],
    ]],
  };

  // The rules are made here rather than in preview.css: a url() in a stylesheet is relative to
  // the stylesheet, and the shared copy does not sit beside web/. They must be in force before the
  // first style pass, or the browser would already have asked for the background images of
  // windows and letters that have no file; only files that were written are named.
  const rules = [];
  for (const stem of sheets) {
    if (!sheetPresent(stem)) {
      rules.push(`.window-box[data-sheet="${stem}"] { display: none; }`);
      continue;
    }
    const [win, parts] = windowParts[stem];
    for (const [selector, piece, active] of parts) {
      for (const [state, name] of [["", piece], [":hover", active]]) {
        const file = `${stem}_${name}.png`;
        if (name && written(file)) rules.push(`${win}${state} ${selector} { background-image: url("web/${file}"); }`);
      }
    }
  }
  if (sheetPresent("gen")) {
    // gen_l.css names both images of every letter, also of one that has none.
    for (const l of letters) {
      if (!written(`gen_li_${l}.png`)) rules.push(`.skin_gen:not(:hover) .skin_gen_l_${l} { background-image: none !important; }`);
      if (!written(`gen_la_${l}.png`)) rules.push(`.skin_gen:hover .skin_gen_l_${l} { background-image: none !important; }`);
    }
  }
  const style = document.createElement("style");
  style.textContent = rules.join("\n");
  document.head.append(style);
  // gen_l.css names its images relative to itself, so it is linked from web/ rather than copied.
  if (written("gen_l.css")) {
    const link = document.createElement("link");
    link.rel = "stylesheet";
    link.href = "web/gen_l.css";
    document.head.append(link);
  }

  // ---- The pieces, once the body is there ------------------------------------------------------

  // The pieces of each sheet in the order of its layout, and the two rows of title letters.
  const pieceNames = {
    gen: "tal tacl tacf tacr taf tar til ticl ticf ticr tif tir bl br bf ml mr mbl mbr",
    pledit: "tal tac taf tar til tic tif tir ml mr bl br bf bx",
    video: "tal tac taf tar til tic tif tir ml mr bl br bf",
    mb: "tal tac taf tar til tic tif tir ml mr bl br bf",
    avs: "tl tf tr ml mr bl bf br",
  };
  const letterRows = [["gen_la", "active title letters"], ["gen_li", "inactive title letters"]];

  function element(tag, className, text) {
    const el = document.createElement(tag);
    if (className) el.className = className;
    if (text !== undefined) el.textContent = text;
    return el;
  }

  // A piece with its name and size. Sizes are read from the images themselves; a file that is not
  // there (a letter of width 0) gets an empty placeholder instead of an image that cannot load.
  function piece(file) {
    const figure = element("figure", "piece");
    const size = element("span", "size", "? × ?");
    const caption = element("figcaption");
    caption.append(element("code", "", file), " ", size);
    const placeholder = (text) => {
      figure.classList.add("empty");
      figure.dataset.file = file;
      figure.prepend(element("div", "placeholder"));
      size.textContent = text;
    };
    figure.append(caption);
    if (!written(file)) {
      placeholder(file.startsWith("gen_l") ? "width 0, no file" : "no file");
      return figure;
    }
    const img = element("img");
    img.alt = file;
    img.addEventListener("error", () => { img.remove(); placeholder("not loaded"); });
    const show = () => { size.textContent = `${img.naturalWidth} × ${img.naturalHeight}`; };
    img.addEventListener("load", show);
    img.src = `web/${file}`;
    if (img.complete && img.naturalWidth > 0) show();
    figure.prepend(img);
    return figure;
  }

  function pieceList(files, className) {
    const list = element("div", className);
    list.append(...files.map(piece));
    return list;
  }

  function showPieces() {
    for (const section of document.querySelectorAll("section.sheet")) {
      const stem = section.dataset.sheet;
      if (!sheetPresent(stem)) {
        section.append(element("p", "note absent", `no ${stem}.bmp in this skin`));
        continue;
      }
      section.append(pieceList(pieceNames[stem].split(" ").map((name) => `${stem}_${name}.png`), "pieces"));
      if (stem === "gen") {
        for (const [row, title] of letterRows) {
          section.append(element("h4", "", title), pieceList(letters.map((l) => `${row}_${l}.png`), "pieces letters"));
        }
      }
    }
    document.getElementById("no-windows").hidden = sheets.some(sheetPresent);

    // Select one playlist line, so that the skin's selection colours show.
    const line = document.querySelector("#playlist .selected");
    const range = document.createRange();
    range.selectNodeContents(line);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", showPieces);
  else showPieces();
})();

// ---- The main window and the equalizer, from classic/ ---------------------------------------------
//
// classic/classic.css holds every coordinate: a class per sprite (skin_<sprite>: its size and its
// place in its sheet), a class per element (skin_at_<element>: its place in the window, and for a
// slider's thumb its travel as --skin-travel), and the window classes (size and region clip). This
// script knows only element names and states: one plain state object, one render() that gives each
// element its two classes, and event handlers that change the state and call render().
(() => {
  const classicFiles = JSON.parse(document.getElementById("classic-files").textContent);
  const hasClassic = classicFiles === null || classicFiles.includes("classic.css");
  let sheetLink = null;
  if (hasClassic) {
    // Linked from here, only when it was written: a skin without classic/ gets no failed request.
    sheetLink = document.createElement("link");
    sheetLink.rel = "stylesheet";
    sheetLink.href = "classic/classic.css";
    document.head.append(sheetLink);
  }
  const shapesLoaded = linkShapes();

  // classic/shapes.css, written when region.txt cuts a window, holds the windows' shapes along pixel
  // edges. Linked after classic.css, its rules replace the clip paths there, whose slanted edges a
  // browser smooths: the windows are then cut pixel for pixel as their pictures are. Settles when
  // the file has loaded or failed (at once when there is none).
  function linkShapes() {
    if (!hasClassic || (classicFiles !== null && !classicFiles.includes("shapes.css"))) return Promise.resolve();
    const link = document.createElement("link");
    link.rel = "stylesheet";
    link.href = "classic/shapes.css";
    document.head.append(link);
    return new Promise((resolve) => {
      link.addEventListener("load", resolve);
      link.addEventListener("error", resolve);
    });
  }

  // ---- State --------------------------------------------------------------------------------------

  const bands = 10;
  // The default state: main window focused, stopped, volume 78, balance 0, EQ and PL on, shuffle and
  // repeat off, EQ on and auto off, every band and the preamp at 50, neither window collapsed.
  const state = {
    focused: "main",        // "main" | "equalizer"
    pressed: null,          // the element held down, by name
    clicked: new Set(),     // title-bar buttons clicked once (they show their sprite from then on)
    playing: "stop",        // "stop" | "play" | "pause"
    shuffle: false, repeat: false, eqWindow: true, plWindow: true, eqOn: true, eqAuto: false,
    volume: 78, balance: 0, position: 0, preamp: 50, bands: Array(bands).fill(50),
    mainShaded: false, eqShaded: false,
  };

  // ---- Arithmetic of the frame rules and thumb offsets (integers, round = half up) ---------------

  const roundDiv = (a, b) => Math.floor((2 * a + b) / (2 * b));
  const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
  const volumeFrame = (v) => Math.max(0, roundDiv(28 * v, 100) - 1);
  const balanceFrame = (b) => Math.floor((27 * Math.abs(b)) / 100);
  const eqFrame = (e) => roundDiv(27 * e, 100);
  const third = (t, range) => ["left", "mid", "right"][roundDiv(2 * t, range)];  // i = round(2 * t / range)
  const trackLength = 300;  // seconds: the elapsed time shown while "playing" is this share of it

  // Band values -> the curve's row (0 at the top .. rows - 1) in each of its columns: the bands at
  // equal steps from the first column to the last, a natural cubic spline between them. The
  // curve's box in classic.css gives the numbers of columns and rows.
  function curveRows(values, columns, rows) {
    const graphRows = rows - 1;
    const h = (columns - 1) / (values.length - 1);
    const y = values.map((e) => roundDiv(graphRows * (100 - e), 100));
    const n = y.length;
    // Second derivatives m (m[0] = m[n-1] = 0) by the tridiagonal system of equal steps.
    const m = Array(n).fill(0);
    const c = Array(n).fill(0);
    const d = Array(n).fill(0);
    for (let i = 1; i < n - 1; ++i) {
      const rhs = (6 / (h * h)) * (y[i + 1] - 2 * y[i] + y[i - 1]);
      const denom = 4 - (i > 1 ? c[i - 1] : 0);
      c[i] = 1 / denom;
      d[i] = (rhs - (i > 1 ? d[i - 1] : 0)) / denom;
    }
    for (let i = n - 2; i >= 1; --i) m[i] = d[i] - c[i] * m[i + 1];
    const out = [];
    for (let x = 0; x < columns; ++x) {
      const i = Math.min(n - 2, Math.floor(x / h));
      const a = (h * (i + 1) - x) / h;
      const b = (x - h * i) / h;
      const v = a * y[i] + b * y[i + 1] + ((a ** 3 - a) * m[i] + (b ** 3 - b) * m[i + 1]) * (h * h) / 6;
      out.push(clamp(Math.floor(v + 0.5), 0, graphRows));
    }
    return out;
  }

  // The skin's name in text.bmp cells: letters folded to lower case with accents removed (the
  // base letters of U+00C0..U+017F below; a blank where a character has none), but Å Ö Ä keep
  // their own cells; < { and > } borrow the bracket cells; anything else is a space. 31 cells.
  const latinBaseLetters =
    "aaaaaa ceeeeiiii nooooo  uuuuy  " +  // U+00C0
    "aaaaaa ceeeeiiii nooooo  uuuuy y" +  // U+00E0
    "aaaaaaccccccccdd  eeeeeeeeeegggg" +  // U+0100
    "gggghh  iiiiiiiii   jjkk llllll " +  // U+0120
    "   nnnnnn   oooooo  rrrrrrssssss" +  // U+0140
    "sstttt  uuuuuuuuuuuuwwyyyzzzzzz ";   // U+0160
  const textCells = new Map([..."abcdefghijklmnopqrstuvwxyz0123456789"].map((ch) => [ch, ch]));
  for (const [chars, name] of [['"', "dquote"], ["@", "at"], [".", "period"], [":", "colon"], ["(", "lparen"],
    [")", "rparen"], ["-", "minus"], ["'", "apos"], ["!", "bang"], ["_", "underscore"], ["+", "plus"],
    ["\\", "backslash"], ["/", "slash"], ["[<{", "lbracket"], ["]>}", "rbracket"], ["^", "caret"], ["&", "amp"],
    ["%", "percent"], [",", "comma"], ["=", "equals"], ["$", "dollar"], ["#", "hash"], ["?", "question"],
    ["*", "star"], ["\u00c5\u00e5", "a_ring"], ["\u00d6\u00f6", "o_uml"], ["\u00c4\u00e4", "a_uml"],
    ["\u2026", "ellipsis"]]) {
    for (const ch of chars) textCells.set(ch, name);
  }
  function textCell(ch) {
    const code = ch.codePointAt(0);
    if (code < 0x80) ch = ch.toLowerCase();
    else if (code >= 0xc0 && code < 0x180 && !textCells.has(ch)) ch = latinBaseLetters[code - 0xc0];
    return `text_${textCells.get(ch) ?? "space"}`;
  }
  function titleCells(name) {
    const cells = Array.from(name).slice(0, 31).map(textCell);
    while (cells.length < 31) cells.push("text_space");
    return cells;
  }

  // ---- What each element shows ---------------------------------------------------------------

  // The elements of each window, in paint order (later over earlier). A window's first child is its
  // background sprite, in flow at the window's corner.
  const mainElements = ["main_title", "main_menu", "main_minimize", "main_shade", "main_close", "main_clutter",
    "main_clutter_o", "main_clutter_a", "main_clutter_i", "main_clutter_d", "main_clutter_v", "main_play_state",
    "main_work", "main_time_minus", "main_time_1", "main_time_2", "main_time_3", "main_time_4", "main_visualizer",
    "main_title_text", "main_kbps", "main_khz", "main_mono", "main_stereo", "main_volume", "main_volume_thumb",
    "main_balance", "main_balance_thumb", "main_eq", "main_pl", "main_seek", "main_seek_thumb", "main_prev",
    "main_play", "main_pause", "main_stop", "main_next", "main_eject", "main_shuffle", "main_repeat"];
  const mainShadedElements = ["main_shaded_strip", "main_shaded_menu", "main_shaded_minimize", "main_shaded_shade",
    "main_shaded_close", "main_shaded_time_0", "main_shaded_time_1", "main_shaded_time_2", "main_shaded_time_3",
    "main_shaded_time_4", "main_shaded_seek", "main_shaded_seek_thumb"];
  const bandElements = Array.from({ length: bands }, (_, i) => [`equalizer_band_${i}`, `equalizer_band_${i}_thumb`]).flat();
  const eqElements = ["equalizer_title", "equalizer_shade", "equalizer_close", "equalizer_on", "equalizer_auto",
    "equalizer_graph", "equalizer_preamp_line", "equalizer_curve", "equalizer_presets", "equalizer_preamp",
    "equalizer_preamp_thumb", ...bandElements];
  const eqShadedElements = ["equalizer_shaded_strip", "equalizer_shaded_volume_thumb",
    "equalizer_shaded_balance_thumb", "equalizer_shaded_shade", "equalizer_shaded_close"];

  // Filled in at start: does the skin have this sprite (its sheet was written)?
  let hasSprite = () => false;

  const held = (s, name) => s.pressed === name;
  const pressedIf = (s, name, sprite) => (held(s, name) ? `${sprite}_pressed` : sprite);
  const onOff = (on) => (on ? "_on" : "");

  // Title-bar buttons show nothing until first clicked (the title art paints them), then their own
  // sprite while their window is focused, and the pressed one while held.
  function titleButton(s, name, sprite, focused) {
    if (held(s, name)) return `${sprite}_pressed`;
    return s.clicked.has(name) && focused ? sprite : null;
  }

  // element name -> [sprite or null, offset of a thumb along its axis]
  function mainSprites(s, travel) {
    const focused = s.focused === "main";
    const stopped = s.playing === "stop";
    const seconds = Math.floor((trackLength * s.position) / 100);
    const digits = [Math.floor(seconds / 600) % 10, Math.floor(seconds / 60) % 10, Math.floor((seconds % 60) / 10), seconds % 10];
    const numbers = hasSprite("nums_ex_0") ? "nums_ex" : "numbers";
    const out = {
      main_title: focused ? "titlebar_active" : "titlebar_inactive",
      main_menu: titleButton(s, "main_menu", "titlebar_menu", focused),
      main_minimize: titleButton(s, "main_minimize", "titlebar_min", focused),
      main_shade: titleButton(s, "main_shade", "titlebar_shade", focused),
      main_close: titleButton(s, "main_close", "titlebar_close", focused),
      main_clutter: "titlebar_clutter",
      main_play_state: `playpaus_${s.playing}`,
      main_work: s.playing === "play" ? "playpaus_work_off" : null,
      main_mono: "monoster_mono_off",
      main_stereo: stopped ? "monoster_stereo_off" : "monoster_stereo_on",
      main_volume: `volume_bg_${volumeFrame(s.volume)}`,
      main_volume_thumb: [pressedIf(s, "main_volume_thumb", "volume_thumb"), roundDiv(travel.main_volume_thumb * s.volume, 100)],
      main_balance: `balance_bg_${balanceFrame(s.balance)}`,
      main_balance_thumb: [pressedIf(s, "main_balance_thumb", "balance_thumb"), roundDiv(travel.main_balance_thumb * (s.balance + 100), 200)],
      main_eq: pressedIf(s, "main_eq", `shufrep_eq${onOff(s.eqWindow)}`),
      main_pl: pressedIf(s, "main_pl", `shufrep_pl${onOff(s.plWindow)}`),
      main_seek: "posbar_bg",
      main_seek_thumb: stopped ? null : [pressedIf(s, "main_seek_thumb", "posbar_thumb"), roundDiv(travel.main_seek_thumb * s.position, 100)],
      main_prev: pressedIf(s, "main_prev", "cbuttons_prev"),
      main_play: pressedIf(s, "main_play", "cbuttons_play"),
      main_pause: pressedIf(s, "main_pause", "cbuttons_pause"),
      main_stop: pressedIf(s, "main_stop", "cbuttons_stop"),
      main_next: pressedIf(s, "main_next", "cbuttons_next"),
      main_eject: pressedIf(s, "main_eject", "cbuttons_eject"),
      main_shuffle: pressedIf(s, "main_shuffle", `shufrep_shuffle${onOff(s.shuffle)}`),
      main_repeat: pressedIf(s, "main_repeat", `shufrep_repeat${onOff(s.repeat)}`),
      // shaded
      main_shaded_strip: focused ? "titlebar_shaded_active" : "titlebar_shaded_inactive",
      main_shaded_menu: titleButton(s, "main_shaded_menu", "titlebar_menu", focused),
      main_shaded_minimize: titleButton(s, "main_shaded_minimize", "titlebar_min", focused),
      main_shaded_shade: held(s, "main_shaded_shade") ? "titlebar_unshade_pressed" : focused ? "titlebar_unshade" : null,
      main_shaded_close: titleButton(s, "main_shaded_close", "titlebar_close", focused),
      main_shaded_seek: "titlebar_shaded_pos_bg",
      main_shaded_seek_thumb: stopped ? null
        : [`titlebar_shaded_pos_thumb_${s.position <= 33 ? "left" : s.position < 66 ? "mid" : "right"}`,
          roundDiv(travel.main_shaded_seek_thumb * s.position, 100)],
    };
    for (const c of "oaidv") out[`main_clutter_${c}`] = held(s, `main_clutter_${c}`) ? `titlebar_clutter_${c}_pressed` : null;
    for (let i = 1; i <= 4; ++i) out[`main_time_${i}`] = stopped ? null : `${numbers}_${digits[i - 1]}`;
    // The shaded time: a space under every place, the digits while playing or paused.
    const shadedText = stopped ? Array(5).fill("space") : ["space", ...digits.map(String)];
    shadedText.forEach((t, i) => { out[`main_shaded_time_${i}`] = `text_${t}`; });
    return out;
  }

  function eqSprites(s, travel) {
    const focused = s.focused === "equalizer";
    const thumb = (name) => (held(s, name) ? "eqmain_thumb_pressed" : "eqmain_thumb");
    const thumbOffset = (name, e) => Math.floor((travel[name] * (100 - e)) / 100);
    const shadePressed = hasSprite("eq_ex_shaded_active") ? "eq_ex_shade_pressed" : "eqmain_shade_pressed_fallback";
    const out = {
      equalizer_title: focused ? "eqmain_title_active" : "eqmain_title_inactive",
      equalizer_shade: held(s, "equalizer_shade") ? shadePressed : null,
      equalizer_close: titleButton(s, "equalizer_close", "eqmain_close", focused),
      equalizer_on: pressedIf(s, "equalizer_on", `eqmain_on_${s.eqOn ? "on" : "off"}`),
      equalizer_auto: pressedIf(s, "equalizer_auto", `eqmain_auto_${s.eqAuto ? "on" : "off"}`),
      equalizer_graph: "eqmain_graph_bg",
      equalizer_preamp_line: ["eqmain_preamp_line", roundDiv(travel.equalizer_preamp_line * (100 - s.preamp), 100)],
      equalizer_presets: pressedIf(s, "equalizer_presets", "eqmain_presets"),
      equalizer_preamp: `eqmain_slider_bg_${eqFrame(s.preamp)}`,
      equalizer_preamp_thumb: [thumb("equalizer_preamp_thumb"), thumbOffset("equalizer_preamp_thumb", s.preamp)],
      // shaded
      equalizer_shaded_strip: focused ? "eq_ex_shaded_active" : "eq_ex_shaded_inactive",
      equalizer_shaded_volume_thumb: [`eq_ex_vol_thumb_${third(s.volume, 100)}`,
        roundDiv(travel.equalizer_shaded_volume_thumb * s.volume, 100)],
      equalizer_shaded_balance_thumb: [`eq_ex_bal_thumb_${third(s.balance + 100, 200)}`,
        roundDiv(travel.equalizer_shaded_balance_thumb * (s.balance + 100), 200)],
      equalizer_shaded_shade: held(s, "equalizer_shaded_shade") ? "eq_ex_unshade_pressed" : null,
      equalizer_shaded_close: held(s, "equalizer_shaded_close") ? "eq_ex_close_pressed"
        : s.clicked.has("equalizer_shaded_close") && focused ? "eq_ex_close" : null,
    };
    s.bands.forEach((e, i) => {
      out[`equalizer_band_${i}`] = `eqmain_slider_bg_${eqFrame(e)}`;
      out[`equalizer_band_${i}_thumb`] = [thumb(`equalizer_band_${i}_thumb`), thumbOffset(`equalizer_band_${i}_thumb`, e)];
    });
    return out;
  }

  // ---- What the pointer does -------------------------------------------------------------------

  // Buttons: what a click (press and release over the button) changes.
  const toggles = {
    main_shade: (s) => { s.mainShaded = true; },
    main_shaded_shade: (s) => { s.mainShaded = false; },
    equalizer_shade: (s) => { s.eqShaded = true; },
    equalizer_shaded_shade: (s) => { s.eqShaded = false; },
    equalizer_close: (s) => { s.eqWindow = false; },
    equalizer_shaded_close: (s) => { s.eqWindow = false; },
    main_play: (s) => { s.playing = "play"; },
    main_pause: (s) => { if (s.playing !== "stop") s.playing = s.playing === "pause" ? "play" : "pause"; },
    main_stop: (s) => { s.playing = "stop"; s.position = 0; },
    main_shuffle: (s) => { s.shuffle = !s.shuffle; },
    main_repeat: (s) => { s.repeat = !s.repeat; },
    main_eq: (s) => { s.eqWindow = !s.eqWindow; },
    main_pl: (s) => { s.plWindow = !s.plWindow; },
    equalizer_on: (s) => { s.eqOn = !s.eqOn; },
    equalizer_auto: (s) => { s.eqAuto = !s.eqAuto; },
  };
  const buttons = new Set([...Object.keys(toggles), "main_menu", "main_minimize", "main_close", "main_prev",
    "main_next", "main_eject", "main_clutter_o", "main_clutter_a", "main_clutter_i", "main_clutter_d",
    "main_clutter_v", "main_shaded_menu", "main_shaded_minimize", "main_shaded_close", "equalizer_presets"]);
  const titleButtons = new Set(["main_menu", "main_minimize", "main_shade", "main_close", "main_shaded_menu",
    "main_shaded_minimize", "main_shaded_close", "equalizer_close", "equalizer_shaded_close"]);

  // Sliders: thumb -> [track or null, axis, value from the thumb's share of its travel (0..1, from the
  // value-0 end for x, from the top for y), whether it moves now].
  const sliders = {
    main_volume_thumb: ["main_volume", "x", (s, f) => { s.volume = Math.round(100 * f); }],
    main_balance_thumb: ["main_balance", "x", (s, f) => { s.balance = Math.round(200 * f) - 100; }],
    main_seek_thumb: ["main_seek", "x", (s, f) => { s.position = Math.round(100 * f); }, (s) => s.playing !== "stop"],
    main_shaded_seek_thumb: ["main_shaded_seek", "x", (s, f) => { s.position = Math.round(100 * f); }, (s) => s.playing !== "stop"],
    equalizer_shaded_volume_thumb: [null, "x", (s, f) => { s.volume = Math.round(100 * f); }],
    equalizer_shaded_balance_thumb: [null, "x", (s, f) => { s.balance = Math.round(200 * f) - 100; }],
    equalizer_preamp_thumb: ["equalizer_preamp", "y", (s, f) => { s.preamp = 100 - Math.round(100 * f); }],
  };
  for (let i = 0; i < bands; ++i) {
    sliders[`equalizer_band_${i}_thumb`] = [`equalizer_band_${i}`, "y", (s, f) => { s.bands[i] = 100 - Math.round(100 * f); }];
  }
  const sliderOfTrack = new Map(Object.entries(sliders).filter(([, [track]]) => track).map(([thumb, [track]]) => [track, thumb]));

  // ---- Building the windows once, and render() --------------------------------------------------

  const els = new Map();       // element name -> div
  const travel = {};           // thumb name -> pixels, from --skin-travel
  const curveColumns = [];     // [column div, strip div]
  const titleCellEls = [];
  let windows = null;          // { main, eq, mainNormal, mainShaded, eqNormal, eqShaded, mainBg, eqBg }

  function div(className) {
    const el = document.createElement("div");
    if (className) el.className = className;
    return el;
  }

  function build(box, names) {
    for (const name of names) {
      const el = div(`skin_at_${name}`);
      el.dataset.element = name;
      els.set(name, el);
      box.append(el);
    }
  }

  function buildWindows() {
    const main = document.getElementById("main-window");
    const eq = document.getElementById("equalizer-window");
    const mainNormal = div("classic-layer");
    const mainShaded = div("classic-layer");
    const eqNormal = div("classic-layer");
    const eqShaded = div("classic-layer");
    const mainBg = div("skin_main_bg");
    const eqBg = div("skin_eqmain_bg");
    mainNormal.append(mainBg);
    eqNormal.append(eqBg);
    build(mainNormal, mainElements);
    build(mainShaded, mainShadedElements);
    build(eqNormal, eqElements);
    build(eqShaded, eqShadedElements);
    main.append(mainNormal, mainShaded);
    eq.append(eqNormal, eqShaded);
    const text = els.get("main_title_text");
    text.classList.add("classic-cells");
    for (let i = 0; i < 31; ++i) {
      const cell = div();
      titleCellEls.push(cell);
      text.append(cell);
    }
    const curve = els.get("equalizer_curve");
    for (let x = 0; x < curve.offsetWidth; ++x) {
      const column = div("curve-column");
      column.style.left = `${x}px`;
      const strip = div("curve-strip");
      column.append(strip);
      curve.append(column);
      curveColumns.push([column, strip]);
    }
    windows = { main, eq, mainNormal, mainShaded, eqNormal, eqShaded };
  }

  function show(name, value) {
    const el = els.get(name);
    const [sprite, offset] = Array.isArray(value) ? value : [value, null];
    el.className = `skin_at_${name}${sprite ? ` skin_${sprite}` : ""}`;
    if (name === "main_title_text") el.classList.add("classic-cells");
    const y = name.startsWith("equalizer_") && !name.startsWith("equalizer_shaded_");
    el.style.transform = offset === null ? "" : y ? `translateY(${offset}px)` : `translateX(${offset}px)`;
  }

  let skinName = "";
  let hasCurve = false;

  function render() {
    const s = state;
    const { main, eq, mainNormal, mainShaded, eqNormal, eqShaded } = windows;
    main.className = s.mainShaded ? "skin_window_main_shaded" : "skin_window_main";
    eq.className = s.eqShaded ? "skin_window_equalizer_shaded" : "skin_window_equalizer";
    mainNormal.hidden = s.mainShaded;
    mainShaded.hidden = !s.mainShaded;
    eqNormal.hidden = s.eqShaded;
    eqShaded.hidden = !s.eqShaded;
    main.dataset.focused = String(s.focused === "main");
    eq.dataset.focused = String(s.focused === "equalizer");
    // The EQ and PL toggles show and hide those windows; their place on the page is kept.
    eq.closest("figure").style.visibility = s.eqWindow ? "" : "hidden";
    const playlist = document.querySelector('.window-box[data-sheet="pledit"]');
    if (playlist) playlist.style.visibility = s.plWindow ? "" : "hidden";

    const sprites = { ...mainSprites(s, travel), ...eqSprites(s, travel) };
    for (const name of els.keys()) show(name, sprites[name] ?? null);
    titleCells(skinName).forEach((cell, i) => { titleCellEls[i].className = `skin_${cell}`; });
    const rows = curveRows(s.bands, curveColumns.length, els.get("equalizer_curve").offsetHeight);
    rows.forEach((row, x) => {
      const [column, strip] = curveColumns[x];
      const from = x === 0 ? row : Math.min(row, rows[x - 1]);
      const to = x === 0 ? row : Math.max(row, rows[x - 1]);
      column.style.top = `${from}px`;
      column.style.height = `${to - from + 1}px`;
      strip.style.top = `${-from}px`;
      strip.className = hasCurve ? "curve-strip skin_eqmain_graph_colors" : "curve-strip";
    });
  }

  // ---- Events: they change the state and call render() ----------------------------------------

  function elementAt(target) {
    const el = target.closest("[data-element]");
    return el ? el.dataset.element : null;
  }

  function sliderValue(thumbName, event) {
    const [, axis, set] = sliders[thumbName];
    const thumb = els.get(thumbName);
    const box = thumb.offsetParent.getBoundingClientRect();
    const along = axis === "x" ? event.clientX - box.left - thumb.offsetLeft - thumb.offsetWidth / 2
      : event.clientY - box.top - thumb.offsetTop - thumb.offsetHeight / 2;
    const span = travel[thumbName];
    set(state, span > 0 ? clamp(along / span, 0, 1) : 0);
  }

  function onPointerDown(event) {
    if (event.button !== 0) return;
    const win = event.currentTarget === windows.main ? "main" : "equalizer";
    state.focused = win;
    let name = elementAt(event.target);
    if (name && sliderOfTrack.has(name)) name = sliderOfTrack.get(name);
    if (name && sliders[name] && (sliders[name][3] ?? (() => true))(state)) {
      state.pressed = name;
      els.get(name).setPointerCapture(event.pointerId);
      sliderValue(name, event);
    } else if (name && buttons.has(name)) {
      state.pressed = name;
      els.get(name).setPointerCapture(event.pointerId);
    }
    event.preventDefault();
    render();
  }

  function onPointerMove(event) {
    if (state.pressed && sliders[state.pressed] && els.get(state.pressed).hasPointerCapture(event.pointerId)) {
      sliderValue(state.pressed, event);
      render();
    }
  }

  function onPointerUp(event) {
    const name = state.pressed;
    if (!name) return;
    state.pressed = null;
    if (buttons.has(name) && event.type === "pointerup") {
      const box = els.get(name).getBoundingClientRect();
      const inside = event.clientX >= box.left && event.clientX < box.right && event.clientY >= box.top && event.clientY < box.bottom;
      if (inside) {
        if (titleButtons.has(name)) state.clicked.add(name);
        toggles[name]?.(state);
      }
    }
    render();
  }

  function listen(win) {
    win.addEventListener("pointerdown", onPointerDown);
    win.addEventListener("pointermove", onPointerMove);
    win.addEventListener("pointerup", onPointerUp);
    win.addEventListener("pointercancel", onPointerUp);
    // After pointerup nothing is held any more; without one (capture taken away) the press ends.
    win.addEventListener("lostpointercapture", onPointerUp);
  }

  // ---- Start, once the body and classic.css are there ----------------------------------------

  function readName() {
    const given = JSON.parse(document.getElementById("skin-name").textContent);
    if (typeof given === "string") return given;
    // The page's folder is named after the skin (OUTDIR/<name>/ or the converted skin folder).
    const parts = location.pathname.split("/");
    const folder = parts.length >= 2 ? parts[parts.length - 2] : "";
    const bytes = [];
    for (let i = 0; i < folder.length; ++i) {
      if (folder[i] === "%" && /^[0-9a-fA-F]{2}$/.test(folder.slice(i + 1, i + 3))) {
        bytes.push(parseInt(folder.slice(i + 1, i + 3), 16));
        i += 2;
      } else {
        bytes.push(...new TextEncoder().encode(folder[i]));
      }
    }
    return new TextDecoder().decode(new Uint8Array(bytes));
  }

  function start() {
    const box = document.getElementById("classic-windows");
    // Which sheets the skin has, told by the sprite classes classic.css holds: one sprite per sheet.
    const mainSheets = ["main_bg", "titlebar_active", "cbuttons_play", "shufrep_shuffle", "posbar_bg", "volume_bg_0",
      "balance_bg_0", "monoster_mono_off", "playpaus_stop", "numbers_0", "nums_ex_0", "text_space"];
    const eqSheets = ["eqmain_bg", "eq_ex_shaded_active"];
    const probe = div();
    box.append(probe);
    const present = new Set([...mainSheets, ...eqSheets].filter((sprite) => {
      probe.className = `skin_${sprite}`;
      return getComputedStyle(probe).backgroundImage !== "none";
    }));
    probe.remove();
    hasSprite = (sprite) => present.has(sprite);
    // A window is shown when the skin has any of its sheets.
    const showMain = mainSheets.some(hasSprite);
    const showEq = eqSheets.some(hasSprite);
    hasCurve = hasSprite("eqmain_bg");
    if (!showMain && !showEq) {
      box.remove();
      return;
    }
    skinName = readName();
    // Shown before building: the curve's columns are counted from its laid-out box.
    box.hidden = false;
    buildWindows();
    for (const name of Object.keys(sliders).concat("equalizer_preamp_line")) {
      travel[name] = parseInt(getComputedStyle(els.get(name)).getPropertyValue("--skin-travel"), 10) || 0;
    }
    if (!showMain) windows.main.closest("figure").remove();
    if (!showEq) windows.eq.closest("figure").remove();
    for (const win of [windows.main, windows.eq]) listen(win);
    render();
    const note = document.getElementById("no-windows");
    if (note) note.hidden = true;
    // Ready once the windows have their shapes.
    shapesLoaded.then(() => { document.documentElement.dataset.classicWindows = "ready"; });
  }

  function whenReady() {
    if (!hasClassic) {
      document.getElementById("classic-windows").remove();
      return;
    }
    const go = () => start();
    if (sheetLink.sheet) go();
    else {
      sheetLink.addEventListener("load", go);
      sheetLink.addEventListener("error", () => document.getElementById("classic-windows").remove());
    }
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", whenReady);
  else whenReady();
})();
