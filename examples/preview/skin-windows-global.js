// The live main window and equalizer of a converted skin's classic/ folder, in any element of any
// page; several skins may share a page. A plain script, so that it also runs in a page opened from
// disk, where browsers load no module: it defines globalThis.SkinWindows = { mountSkin }, and
// skin-windows.js hands the same function on as a module.
//
// classic/classic.css holds every coordinate: a class per sprite (skin_<sprite>), a class per
// element (skin_at_<element>: its place, and for a thumb its travel as --skin-travel), the window
// classes, the visualizer colours and the cursors, all inside an @scope rule that applies to the
// element holding its <link>. classic/shapes.css, when written, is linked after it in the same
// element and cuts the windows along pixel edges. This script knows only element names and
// states: one plain state object, one render() that gives each element its two classes, and
// pointer handlers that change the state, tell the page by an event, and render.
"use strict";
(() => {
  const bands = 10;
  const cellCount = 31;

  // ---- Arithmetic of the frame rules and thumb offsets (integers, round = half up) ----------------

  const roundDiv = (a, b) => Math.floor((2 * a + b) / (2 * b));
  const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
  const volumeFrame = (v) => Math.max(0, roundDiv(28 * v, 100) - 1);
  const balanceFrame = (b) => Math.floor((27 * Math.abs(b)) / 100);
  const eqFrame = (e) => roundDiv(27 * e, 100);
  const third = (t, range) => ["left", "mid", "right"][roundDiv(2 * t, range)];  // i = round(2 * t / range)
  const decibels = (e) => ((e - 50) / 50) * 12;  // slider value 0..100 -> -12..+12 dB

  // Band values -> the curve's row (0 at the top .. rows - 1) in each of its columns: the bands at
  // equal steps from the first column to the last, a natural cubic spline between them.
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

  // ---- Text in text.bmp cells --------------------------------------------------------------------

  // Letters folded to lower case with accents removed (the base letters of U+00C0..U+017F below; a
  // blank where a character has none), but Å Ö Ä keep their own cells; < { and > } borrow the
  // bracket cells; anything else is a space.
  const latinBaseLetters =
    "aaaaaa ceeeeiiii nooooo  uuuuy  " +  // U+00C0
    "aaaaaa ceeeeiiii nooooo  uuuuy y" +  // U+00E0
    "aaaaaaccccccccdd  eeeeeeeeeegggg" +  // U+0100
    "gggghh  iiiiiiiii   jjkk llllll " +  // U+0120
    "   nnnnnn   oooooo  rrrrrrssssss" +  // U+0140
    "sstttt  uuuuuuuuuuuuwwyyyzzzzzzs";   // U+0160 (U+017F, long s, is an s by compatibility)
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
  const padLeft = (text, cells) => text.padStart(cells, " ");
  const twoDigits = (n) => String(n).padStart(2, "0");

  // kbps and khz as the display spells them in 3 and 2 cells.
  function kbpsText(bitrate) {
    const k = Math.round(bitrate);
    if (k >= 10000) return `${padLeft(String(k)[0], 2)}C`;
    if (k >= 1000) return `${String(k).slice(0, 2)}H`;
    return padLeft(String(k), 3);
  }
  function khzText(rate) {
    const k = Math.round(rate);
    if (k >= 100) return String(k).slice(1, 3);
    if (k <= 10) return padLeft(String(k)[0], 2);
    return String(k);
  }

  // The song title: "N. NAME (m:ss)", scrolling when 31 characters or more.
  const titleSeparator = "  ***  ";
  const scrollStepMs = 220;
  function trackText(s) {
    const d = Number.isFinite(s.duration) ? Math.floor(s.duration) : null;
    const length = d === null ? "" : `${Math.floor(d / 60)}:${twoDigits(d % 60)}`;
    return `${s.track}. ${s.title} (${length})`;
  }
  const bandNames = ["60HZ", "170HZ", "310HZ", "600HZ", "1KHZ", "3KHZ", "6KHZ", "12KHZ", "14KHZ", "16KHZ"];
  function decibelText(e) {
    const x = Math.round(decibels(e) * 10) / 10;
    return x === 0 ? "0" : `${x > 0 ? "+" : ""}${x}`;
  }
  const decoded = (segment) => {
    try {
      return decodeURIComponent(segment);
    } catch {
      return segment;
    }
  };
  const clockText = (t) => `${twoDigits(Math.floor(t / 60))}:${twoDigits(Math.floor(t % 60))}`;

  // ---- The elements -------------------------------------------------------------------------------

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
  // Elements holding text cells, and how many.
  const cellBoxes = { main_title_text: cellCount, main_kbps: 3, main_khz: 2 };
  // Which sheets the skin has, told by the sprite classes classic.css holds: one sprite per sheet.
  const mainSheets = ["main_bg", "titlebar_active", "cbuttons_play", "shufrep_shuffle", "posbar_bg", "volume_bg_0",
    "balance_bg_0", "monoster_mono_off", "playpaus_stop", "numbers_0", "nums_ex_0", "text_space"];
  const eqSheets = ["eqmain_bg", "eq_ex_shaded_active"];
  const windowClasses = ["skin_window_main", "skin_window_main_shaded", "skin_window_equalizer",
    "skin_window_equalizer_shaded"];

  // What the module needs beyond classic.css, once per document.
  const pageRules = `
[data-skin-window] { touch-action: none; user-select: none; -webkit-user-select: none; }
[data-skin-cells] { display: flex; }
[data-skin-cells] > * { flex: none; }
.skin-windows-curve-column { position: absolute; width: 1px; overflow: hidden; }
.skin-windows-curve-strip { position: absolute; left: 0; }
.skin-windows-vis { position: absolute; display: block; image-rendering: pixelated; }`;
  function addPageRules() {
    if (document.querySelector("style[data-skin-windows]")) return;
    const style = document.createElement("style");
    style.dataset.skinWindows = "";
    style.textContent = pageRules;
    document.head.append(style);
  }

  // ---- Button and slider behaviour ----------------------------------------------------------------

  // Buttons: what a click (press and release over the button) changes, and the event it tells.
  const toggles = {
    main_shade: (s) => { s.mainShaded = true; return ["collapse", { window: "main", collapsed: true }]; },
    main_shaded_shade: (s) => { s.mainShaded = false; return ["collapse", { window: "main", collapsed: false }]; },
    equalizer_shade: (s) => { s.eqShaded = true; return ["collapse", { window: "equalizer", collapsed: true }]; },
    equalizer_shaded_shade: (s) => { s.eqShaded = false; return ["collapse", { window: "equalizer", collapsed: false }]; },
    equalizer_close: (s) => { s.eqWindow = false; return ["close", { window: "equalizer" }]; },
    equalizer_shaded_close: (s) => { s.eqWindow = false; return ["close", { window: "equalizer" }]; },
    main_close: () => ["close", { window: "main" }],
    main_shaded_close: () => ["close", { window: "main" }],
    main_minimize: () => ["minimize"],
    main_shaded_minimize: () => ["minimize"],
    main_menu: () => ["menu"],
    main_shaded_menu: () => ["menu"],
    main_play: (s) => { s.playing = "play"; return ["play"]; },
    main_pause: (s) => {
      if (s.playing !== "stop") s.playing = s.playing === "pause" ? "play" : "pause";
      return ["pause"];
    },
    main_stop: (s) => { s.playing = "stop"; s.elapsed = 0; return ["stop"]; },
    main_prev: () => ["previous"],
    main_next: () => ["next"],
    main_eject: () => ["eject"],
    main_shuffle: (s) => { s.shuffle = !s.shuffle; return ["shuffle", s.shuffle]; },
    main_repeat: (s) => { s.repeat = !s.repeat; return ["repeat", s.repeat]; },
    main_eq: (s) => { s.eqWindow = !s.eqWindow; return ["eq", s.eqWindow]; },
    main_pl: (s) => { s.plWindow = !s.plWindow; return ["pl", s.plWindow]; },
    equalizer_on: (s) => { s.eqOn = !s.eqOn; return ["eqon", s.eqOn]; },
    equalizer_auto: (s) => { s.eqAuto = !s.eqAuto; return ["eqauto", s.eqAuto]; },
    equalizer_presets: () => ["presets"],
  };
  for (const c of "oaidv") toggles[`main_clutter_${c}`] = () => ["clutter", c];
  const titleButtons = new Set(["main_menu", "main_minimize", "main_shade", "main_close", "main_shaded_menu",
    "main_shaded_minimize", "main_shaded_close", "equalizer_close", "equalizer_shaded_close"]);

  // Sliders: thumb -> [track or null, axis, set the value from the thumb's share of its travel
  // (0..1, from the value-0 end for x, from the top for y), whether it moves now].
  const seekable = (s) => s.playing !== "stop";
  const setSeek = (s, f) => { s.position = Math.round(100 * f); };
  const sliders = {
    main_volume_thumb: ["main_volume", "x", (s, f) => { s.volume = Math.round(100 * f); }],
    main_balance_thumb: ["main_balance", "x", (s, f) => { s.balance = Math.round(200 * f) - 100; }],
    main_seek_thumb: ["main_seek", "x", setSeek, seekable],
    main_shaded_seek_thumb: ["main_shaded_seek", "x", setSeek, seekable],
    equalizer_shaded_volume_thumb: [null, "x", (s, f) => { s.volume = Math.round(100 * f); }],
    equalizer_shaded_balance_thumb: [null, "x", (s, f) => { s.balance = Math.round(200 * f) - 100; }],
    equalizer_preamp_thumb: ["equalizer_preamp", "y", (s, f) => { s.preamp = 100 - Math.round(100 * f); }],
  };
  for (let i = 0; i < bands; ++i) {
    sliders[`equalizer_band_${i}_thumb`] = [`equalizer_band_${i}`, "y", (s, f) => { s.bands[i] = 100 - Math.round(100 * f); }];
  }
  const sliderOfTrack = new Map(Object.entries(sliders).filter(([, [track]]) => track).map(([thumb, [track]]) => [track, thumb]));

  // ---- The visualizer -----------------------------------------------------------------------------

  // Spectrum: 1024 samples, Hann window, magnitudes of a 1024-point transform, tilted up towards
  // the high bins, sampled at points that blend a logarithmic and a linear scale.
  const fftSize = 1024;
  const tilt = [[0, 0.024], [10, 0.09], [50, 0.29], [100, 0.45], [300, 0.8], [511, 1]];
  function tiltAt(i) {
    for (let k = 1; k < tilt.length; ++k) {
      const [x1, y1] = tilt[k];
      const [x0, y0] = tilt[k - 1];
      if (i <= x1) return y0 + ((y1 - y0) * (i - x0)) / (x1 - x0);
    }
    return 1;
  }
  const tilts = Float32Array.from({ length: fftSize / 2 }, (_, i) => tiltAt(i));
  const hann = Float32Array.from({ length: fftSize }, (_, i) => 0.5 - 0.5 * Math.cos((2 * Math.PI * i) / (fftSize - 1)));

  function magnitudes(bytes) {
    const re = new Float32Array(fftSize);
    const im = new Float32Array(fftSize);
    for (let i = 0; i < fftSize; ++i) re[i] = ((bytes[i] - 128) / 24) * hann[i];
    // In-place radix-2 transform.
    for (let i = 1, j = 0; i < fftSize; ++i) {
      let bit = fftSize >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) { [re[i], re[j]] = [re[j], re[i]]; [im[i], im[j]] = [im[j], im[i]]; }
    }
    for (let len = 2; len <= fftSize; len <<= 1) {
      const angle = (-2 * Math.PI) / len;
      for (let i = 0; i < fftSize; i += len) {
        for (let k = 0; k < len / 2; ++k) {
          const wr = Math.cos(angle * k);
          const wi = Math.sin(angle * k);
          const a = i + k;
          const b = a + len / 2;
          const tr = re[b] * wr - im[b] * wi;
          const ti = re[b] * wi + im[b] * wr;
          re[b] = re[a] - tr; im[b] = im[a] - ti;
          re[a] += tr; im[a] += ti;
        }
      }
    }
    const out = new Float32Array(fftSize / 2);
    for (let i = 0; i < out.length; ++i) out[i] = Math.hypot(re[i], im[i]) * tilts[i];
    return out;
  }
  function spectrumPoints(mags, count) {
    const last = count - 1;
    return Array.from({ length: count }, (_, x) => {
      const index = Math.min(511, 0.09 * ((x / last) * 511) + 0.91 * 512 ** (x / last));
      const i = Math.floor(index);
      const next = Math.min(511, i + 1);
      return mags[i] + (mags[next] - mags[i]) * (index - i);
    });
  }

  // Bars with their fall-off and peaks; one of these per view (expanded, collapsed).
  function barState(count) {
    return { shown: new Float32Array(count), peak: new Float32Array(count), speed: new Float32Array(count).fill(3 / 256) };
  }
  function updateBars(bars, levels) {
    levels.forEach((level, k) => {
      bars.shown[k] = Math.max(bars.shown[k] - 0.75, level);
      if (bars.shown[k] >= bars.peak[k]) {
        bars.peak[k] = bars.shown[k];
        bars.speed[k] = 3 / 256;
      } else {
        bars.peak[k] = Math.max(0, bars.peak[k] - Math.round(bars.speed[k] * 256) / 256);
        bars.speed[k] *= 1.1;
      }
    });
  }
  const scopeColours = [21, 21, 20, 20, 19, 19, 18, 18, 19, 19, 20, 20, 21, 21, 22, 22];

  function drawVisualizer(g, view, mode, bytes, colours, bars) {
    const expanded = view === "expanded";
    const width = expanded ? 76 : 38;
    const height = expanded ? 16 : 5;
    g.clearRect(0, 0, 76, height);
    if (mode === "off") return;
    const fill = (colour, x, y, w = 1, h = 1) => { g.fillStyle = colours[colour]; g.fillRect(x, y, w, h); };
    fill(0, 0, 0, width, height);
    if (expanded) for (let y = 1; y < 16; y += 2) for (let x = 0; x < 75; x += 2) fill(1, x, y);
    if (mode === "spectrum") {
      const count = expanded ? 19 : 10;
      const cap = expanded ? 15 : 5;
      const points = spectrumPoints(magnitudes(bytes), expanded ? 75 : 40);
      const levels = Array.from({ length: count }, (_, k) => {
        let sum = 0;
        for (let i = 4 * k; i < 4 * k + 4; ++i) sum += points[i] ?? 0;
        return Math.min(cap, Math.trunc(sum / 4));
      });
      updateBars(bars, levels);
      const miniColours = [4, 8, 11, 14, 17];
      for (let k = 0; k < count; ++k) {
        const x = 4 * k;
        const w = !expanded && k === 9 ? 1 : 3;
        const barHeight = Math.round(bars.shown[k]) - (expanded ? 2 : 0);
        for (let row = height - Math.max(0, barHeight); row < height; ++row) fill(expanded ? row : miniColours[row], x, row, w);
        const p = Math.trunc(bars.peak[k]);
        const peakRow = expanded ? 17 - p : 4 - p;
        if ((expanded && p > 0) || (!expanded && p < 5)) fill(23, x, peakRow, w);
      }
    } else {
      let previous = null;
      for (let j = 0; j < (expanded ? 75 : 38); ++j) {
        const v = bytes[7 * j];
        let row;
        let colour = 18;
        if (expanded) {
          const y = clamp(Math.round(v / 8) - 9, 0, 15);
          colour = scopeColours[y];
          row = y + 2;
        } else {
          row = clamp(Math.round(((Math.round(v / 8) - 14 + 11) * 5) / 16) - 2, 0, 4);
        }
        const from = previous === null ? row : row < previous ? row : row > previous ? previous + 1 : row;
        const to = previous === null ? row : row < previous ? previous : row;
        fill(colour, j, from, 1, to - from + 1);
        previous = row;
      }
    }
  }

  // ---- The audio of an attached element -----------------------------------------------------------

  const bandHertz = [60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000];
  // A media element feeds one audio graph for its whole life (the browser allows one source node).
  const graphs = new WeakMap();
  function audioGraph(media) {
    if (graphs.has(media)) return graphs.get(media);
    const AudioContextClass = globalThis.AudioContext ?? globalThis.webkitAudioContext;
    if (!AudioContextClass) return null;
    const context = new AudioContextClass();
    const source = context.createMediaElementSource(media);
    const preamp = context.createGain();
    const filters = bandHertz.map((hz, i) => {
      const f = context.createBiquadFilter();
      f.type = i === 0 ? "lowshelf" : i === bands - 1 ? "highshelf" : "peaking";
      f.frequency.value = hz;
      f.Q.value = 1.4;
      return f;
    });
    const balance = context.createStereoPanner();
    const analyser = context.createAnalyser();
    analyser.fftSize = fftSize;
    const volume = context.createGain();
    // The picture is taken after the equalizer and balance, before the volume.
    [source, preamp, ...filters, balance, volume].reduce((a, b) => a.connect(b));
    balance.connect(analyser);
    volume.connect(context.destination);
    media.volume = 1;
    const graph = { context, preamp, filters, balance, analyser, volume };
    graphs.set(media, graph);
    return graph;
  }

  // ---- One mounted skin ---------------------------------------------------------------------------

  function div(className) {
    const el = document.createElement("div");
    if (className) el.className = className;
    return el;
  }

  // place puts the new <link> into the page.
  function loadSheet(place, href) {
    const link = document.createElement("link");
    link.rel = "stylesheet";
    link.href = href;
    place(link);
    return new Promise((resolve, reject) => {
      link.addEventListener("load", () => resolve(link));
      link.addEventListener("error", () => { link.remove(); reject(new Error(`cannot load ${href}`)); });
    });
  }

  // shapes.css, written when region.txt cuts a window, holds the windows' shapes along pixel edges.
  // classic.css gives the same windows the polygons themselves as clip paths, whose slanted edges a
  // browser smooths; linked right after it, in the same element (shapes.css is scoped the same
  // way), its rules replace those, and the windows are cut pixel for pixel as their pictures are.
  // It exists exactly when classic.css clips some window, so a skin without it asks for nothing.
  // The link, or null; a file that fails to load leaves the smoothed clip paths.
  async function linkShapes(container, sheetLink, href) {
    const probe = div();
    container.append(probe);
    const clipped = windowClasses.some((name) => {
      probe.className = name;
      return getComputedStyle(probe).clipPath !== "none";
    });
    probe.remove();
    if (!clipped) return null;
    return loadSheet((link) => sheetLink.after(link), href).catch(() => null);
  }

  async function mountSkin(container, classicUrl, options = {}) {
    if (!(container instanceof Element)) throw new TypeError("mountSkin: the first argument must be an element");
    addPageRules();
    let base = String(classicUrl);
    if (!base.endsWith("/")) base += "/";
    const classicBase = new URL(base, document.baseURI);
    // Inside the container: classic.css scopes its rules to the element holding its <link>.
    const link = await loadSheet((l) => container.prepend(l), new URL("classic.css", classicBase).href);
    const shapesLink = await linkShapes(container, link, new URL("shapes.css", classicBase).href);

    // Which sheets the skin has: a probe takes each sheet's sprite class.
    const probe = div();
    container.append(probe);
    const present = new Set([...mainSheets, ...eqSheets].filter((sprite) => {
      probe.className = `skin_${sprite}`;
      return getComputedStyle(probe).backgroundImage !== "none";
    }));
    probe.remove();
    const hasSprite = (sprite) => present.has(sprite);
    const hasMain = mainSheets.some(hasSprite);
    const hasEqualizer = eqSheets.some(hasSprite);
    const hasCurve = hasSprite("eqmain_bg");
    const numbers = hasSprite("nums_ex_0") ? "nums_ex" : "numbers";
    const rootStyle = getComputedStyle(container);
    const colours = Array.from({ length: 24 }, (_, i) => rootStyle.getPropertyValue(`--skin-vis-${i}`).trim() || "#000");

    // The default state: main window focused, stopped, volume 78, balance 0, EQ and PL on, shuffle
    // and repeat off, EQ on and auto off, every band and the preamp at 50, neither window collapsed.
    const state = {
      focused: "main",        // "main" | "equalizer"
      pressed: null,          // the element held down, by name
      clicked: new Set(),     // title-bar buttons clicked once (they show their sprite from then on)
      playing: "stop",        // "stop" | "play" | "pause"
      shuffle: false, repeat: false, eqWindow: true, plWindow: true, eqOn: true, eqAuto: false,
      volume: 78, balance: 0, position: 0, preamp: 50, bands: Array(bands).fill(50),
      mainShaded: false, eqShaded: false,
      elapsed: 0, duration: null, title: null, track: 1, kbps: null, khz: null, channels: 2,
      timeMode: "elapsed", visMode: "spectrum", pausedAt: 0,
    };
    // Without a track the song title spells the skin's name: the one given, else the name of the
    // folder that holds classic/ (as the converter names it).
    const folders = new URL(base, document.baseURI).pathname.split("/").filter(Boolean);
    const idleText = typeof options.title === "string" ? options.title
      : folders.length >= 2 ? decoded(folders[folders.length - 2]) : "";

    // ---- Building the windows once --------------------------------------------------------------

    const els = new Map();
    const cells = {};
    const curveColumns = [];
    const ownWindows = [];
    const makeWindow = (given) => {
      if (given) return given;
      const el = div();
      container.append(el);
      ownWindows.push(el);
      return el;
    };
    const main = makeWindow(options.mainWindow);
    const eq = makeWindow(options.equalizerWindow);
    main.dataset.skinWindow = "main";
    eq.dataset.skinWindow = "equalizer";
    const mainNormal = div("classic-layer");
    const mainShaded = div("classic-layer");
    const eqNormal = div("classic-layer");
    const eqShaded = div("classic-layer");
    mainNormal.append(div("skin_main_bg"));
    eqNormal.append(div("skin_eqmain_bg"));
    const build = (box, names) => {
      for (const name of names) {
        const el = div(`skin_at_${name}`);
        el.dataset.element = name;
        els.set(name, el);
        box.append(el);
      }
    };
    build(mainNormal, mainElements);
    build(mainShaded, mainShadedElements);
    build(eqNormal, eqElements);
    build(eqShaded, eqShadedElements);
    main.replaceChildren(mainNormal, mainShaded);
    eq.replaceChildren(eqNormal, eqShaded);
    for (const [name, count] of Object.entries(cellBoxes)) {
      const box = els.get(name);
      box.dataset.skinCells = "";
      cells[name] = Array.from({ length: count }, () => box.appendChild(div()));
    }
    const px = (el, property) => parseInt(getComputedStyle(el).getPropertyValue(property), 10) || 0;
    const curve = els.get("equalizer_curve");
    const curveHeight = px(curve, "height");
    for (let x = 0; x < px(curve, "width"); ++x) {
      const column = div("skin-windows-curve-column");
      column.style.left = `${x}px`;
      const strip = div("skin-windows-curve-strip");
      column.append(strip);
      curve.append(column);
      curveColumns.push([column, strip]);
    }
    const travel = {};
    for (const name of Object.keys(sliders).concat("equalizer_preamp_line")) travel[name] = px(els.get(name), "--skin-travel");
    // The visualizer: 76 x 16 in the main window, 76 x 5 at window 79, 5 in the collapsed one.
    const canvas = (parent, style, height) => {
      const c = document.createElement("canvas");
      c.className = "skin-windows-vis";
      c.width = 76;
      c.height = height;
      Object.assign(c.style, style, { width: "76px", height: `${height}px` });
      c.hidden = true;
      parent.append(c);
      return c;
    };
    const visCanvases = {
      expanded: canvas(els.get("main_visualizer"), { left: 0, top: 0 }, 16),
      collapsed: canvas(mainShaded, { left: "79px", top: "5px" }, 5),
    };
    const visBars = { expanded: barState(19), collapsed: barState(10) };
    main.hidden = !hasMain;
    eq.hidden = !hasEqualizer;

    // ---- What each element shows ----------------------------------------------------------------

    const held = (name) => state.pressed === name;
    const pressedIf = (name, sprite) => (held(name) ? `${sprite}_pressed` : sprite);
    const onOff = (on) => (on ? "_on" : "");
    // Title-bar buttons show nothing until first clicked (the title art paints them), then their own
    // sprite while their window is focused, and the pressed one while held.
    const titleButton = (name, sprite, focused) => {
      if (held(name)) return `${sprite}_pressed`;
      return state.clicked.has(name) && focused ? sprite : null;
    };

    // The time shown: four digits (null: blank) and the sign, or null while stopped or blinked out.
    function timeDigits(s, now) {
      if (s.playing === "stop") return null;
      if (s.playing === "pause" && Math.floor((now - s.pausedAt) / 1000) % 2 === 1) return null;
      const remaining = s.timeMode === "remaining";
      const t = remaining ? Math.floor((s.duration ?? NaN) - s.elapsed) : Math.floor(s.elapsed);
      const minutes = Math.floor(t / 60);
      const seconds = t % 60;
      // Minutes past 99 have no tens digit; a negative time has no digits at all.
      const digits = !(t >= 0) ? [null, null, null, null]
        : [minutes >= 100 ? null : Math.floor(minutes / 10), minutes % 10, Math.floor(seconds / 10), seconds % 10];
      return { digits, minus: remaining };
    }

    // What the song title shows now: [text, whether it scrolls].
    function titleText(s, now) {
      const pressed = s.pressed;
      if (pressed === "main_volume_thumb") return [`Volume: ${s.volume}%`, false];
      if (pressed === "main_balance_thumb") {
        const b = s.balance;
        return [b === 0 ? "Balance: Center" : `Balance: ${Math.abs(b)}% ${b < 0 ? "Left" : "Right"}`, false];
      }
      if (pressed === "main_seek_thumb" && Number.isFinite(s.duration)) {
        return [`Seek to: ${clockText((s.duration * s.position) / 100)}/${clockText(s.duration)} (${s.position}%)`, false];
      }
      if (pressed === "equalizer_preamp_thumb") return [`EQ: Preamp ${decibelText(s.preamp)} DB`, false];
      const band = pressed?.match(/^equalizer_band_(\d)_thumb$/);
      if (band) return [`EQ: ${bandNames[band[1]]} ${decibelText(s.bands[band[1]])} DB`, false];
      // The skin's name stands when no track is given; it never scrolls.
      if (s.title === null) return [idleText, false];
      const text = trackText(s);
      if (Array.from(text).length < cellCount) return [text, false];
      const chars = Array.from(text);
      const period = chars.length + titleSeparator.length;
      const step = (((titleStep(now) % period) + period) % period);
      return [[...chars, ...titleSeparator, ...chars].slice(step).join(""), true];
    }

    // The title's step: one global count of 220-ms steps, shifted by dragging. While the title is
    // held, and for a second after, the step stays where the pointer left it.
    const title = { shift: 0, frozen: null, resumeAt: 0, fromX: 0, fromStep: 0 };
    function titleStep(now) {
      if (title.frozen !== null && !held("main_title_text") && now >= title.resumeAt) {
        title.shift = title.frozen - Math.floor(title.resumeAt / scrollStepMs);
        title.frozen = null;
      }
      return title.frozen ?? Math.floor(now / scrollStepMs) + title.shift;
    }

    function position(s) {
      // Whole percents on the slider; the collapsed thumb's sprite goes by the exact share.
      if (held("main_seek_thumb") || held("main_shaded_seek_thumb")) return [s.position, s.position];
      // Multiplied first: 99 s of 300 must give 33, not 33.000000000000004.
      const exact = Number.isFinite(s.duration) && s.duration > 0 ? (Math.floor(s.elapsed) * 100) / s.duration : 0;
      return [clamp(Math.round(exact), 0, 100), exact];
    }

    // element name -> [sprite or null, offset of a thumb along its axis]
    function mainSprites(s, time, [p, exact]) {
      const focused = s.focused === "main";
      const stopped = s.playing === "stop";
      const out = {
        main_title: focused ? "titlebar_active" : "titlebar_inactive",
        main_menu: titleButton("main_menu", "titlebar_menu", focused),
        main_minimize: titleButton("main_minimize", "titlebar_min", focused),
        main_shade: titleButton("main_shade", "titlebar_shade", focused),
        main_close: titleButton("main_close", "titlebar_close", focused),
        main_clutter: "titlebar_clutter",
        main_play_state: `playpaus_${s.playing}`,
        main_work: s.playing === "play" ? "playpaus_work_off" : null,
        main_mono: !stopped && s.channels === 1 ? "monoster_mono_on" : "monoster_mono_off",
        main_stereo: !stopped && s.channels === 2 ? "monoster_stereo_on" : "monoster_stereo_off",
        main_volume: `volume_bg_${volumeFrame(s.volume)}`,
        main_volume_thumb: [pressedIf("main_volume_thumb", "volume_thumb"), roundDiv(travel.main_volume_thumb * s.volume, 100)],
        main_balance: `balance_bg_${balanceFrame(s.balance)}`,
        main_balance_thumb: [pressedIf("main_balance_thumb", "balance_thumb"), roundDiv(travel.main_balance_thumb * (s.balance + 100), 200)],
        main_eq: pressedIf("main_eq", `shufrep_eq${onOff(s.eqWindow)}`),
        main_pl: pressedIf("main_pl", `shufrep_pl${onOff(s.plWindow)}`),
        main_seek: "posbar_bg",
        main_seek_thumb: stopped ? null : [pressedIf("main_seek_thumb", "posbar_thumb"), roundDiv(travel.main_seek_thumb * p, 100)],
        main_prev: pressedIf("main_prev", "cbuttons_prev"),
        main_play: pressedIf("main_play", "cbuttons_play"),
        main_pause: pressedIf("main_pause", "cbuttons_pause"),
        main_stop: pressedIf("main_stop", "cbuttons_stop"),
        main_next: pressedIf("main_next", "cbuttons_next"),
        main_eject: pressedIf("main_eject", "cbuttons_eject"),
        main_shuffle: pressedIf("main_shuffle", `shufrep_shuffle${onOff(s.shuffle)}`),
        main_repeat: pressedIf("main_repeat", `shufrep_repeat${onOff(s.repeat)}`),
        main_time_minus: time?.minus ? `${numbers}_minus` : null,
        // shaded
        main_shaded_strip: focused ? "titlebar_shaded_active" : "titlebar_shaded_inactive",
        main_shaded_menu: titleButton("main_shaded_menu", "titlebar_menu", focused),
        main_shaded_minimize: titleButton("main_shaded_minimize", "titlebar_min", focused),
        main_shaded_shade: held("main_shaded_shade") ? "titlebar_unshade_pressed" : focused ? "titlebar_unshade" : null,
        main_shaded_close: titleButton("main_shaded_close", "titlebar_close", focused),
        main_shaded_seek: "titlebar_shaded_pos_bg",
        main_shaded_seek_thumb: stopped ? null
          : [`titlebar_shaded_pos_thumb_${exact <= 33 ? "left" : exact < 66 ? "mid" : "right"}`,
            roundDiv(travel.main_shaded_seek_thumb * p, 100)],
      };
      for (const c of "oaidv") out[`main_clutter_${c}`] = held(`main_clutter_${c}`) ? `titlebar_clutter_${c}_pressed` : null;
      for (let i = 1; i <= 4; ++i) {
        const digit = time?.digits[i - 1];
        out[`main_time_${i}`] = digit === null || digit === undefined ? null : `${numbers}_${digit}`;
      }
      // The collapsed time: a space under every place, the sign and digits over them.
      const shaded = time ? [time.minus ? "minus" : "space", ...time.digits.map((d) => (d === null ? "space" : String(d)))]
        : Array(5).fill("space");
      shaded.forEach((t, i) => { out[`main_shaded_time_${i}`] = `text_${t}`; });
      return out;
    }

    function eqSprites(s) {
      const focused = s.focused === "equalizer";
      const thumb = (name) => (held(name) ? "eqmain_thumb_pressed" : "eqmain_thumb");
      const thumbOffset = (name, e) => Math.floor((travel[name] * (100 - e)) / 100);
      const shadePressed = hasSprite("eq_ex_shaded_active") ? "eq_ex_shade_pressed" : "eqmain_shade_pressed_fallback";
      const out = {
        equalizer_title: focused ? "eqmain_title_active" : "eqmain_title_inactive",
        equalizer_shade: held("equalizer_shade") ? shadePressed : null,
        equalizer_close: titleButton("equalizer_close", "eqmain_close", focused),
        equalizer_on: pressedIf("equalizer_on", `eqmain_on_${s.eqOn ? "on" : "off"}`),
        equalizer_auto: pressedIf("equalizer_auto", `eqmain_auto_${s.eqAuto ? "on" : "off"}`),
        equalizer_graph: "eqmain_graph_bg",
        equalizer_preamp_line: ["eqmain_preamp_line", roundDiv(travel.equalizer_preamp_line * (100 - s.preamp), 100)],
        equalizer_presets: pressedIf("equalizer_presets", "eqmain_presets"),
        equalizer_preamp: `eqmain_slider_bg_${eqFrame(s.preamp)}`,
        equalizer_preamp_thumb: [thumb("equalizer_preamp_thumb"), thumbOffset("equalizer_preamp_thumb", s.preamp)],
        // shaded
        equalizer_shaded_strip: focused ? "eq_ex_shaded_active" : "eq_ex_shaded_inactive",
        equalizer_shaded_volume_thumb: [`eq_ex_vol_thumb_${third(s.volume, 100)}`,
          roundDiv(travel.equalizer_shaded_volume_thumb * s.volume, 100)],
        equalizer_shaded_balance_thumb: [`eq_ex_bal_thumb_${third(s.balance + 100, 200)}`,
          roundDiv(travel.equalizer_shaded_balance_thumb * (s.balance + 100), 200)],
        equalizer_shaded_shade: held("equalizer_shaded_shade") ? "eq_ex_unshade_pressed" : null,
        equalizer_shaded_close: held("equalizer_shaded_close") ? "eq_ex_close_pressed"
          : s.clicked.has("equalizer_shaded_close") && focused ? "eq_ex_close" : null,
      };
      s.bands.forEach((e, i) => {
        out[`equalizer_band_${i}`] = `eqmain_slider_bg_${eqFrame(e)}`;
        out[`equalizer_band_${i}_thumb`] = [thumb(`equalizer_band_${i}_thumb`), thumbOffset(`equalizer_band_${i}_thumb`, e)];
      });
      return out;
    }

    function show(name, value) {
      const el = els.get(name);
      const [sprite, offset] = Array.isArray(value) ? value : [value, null];
      el.className = `skin_at_${name}${sprite ? ` skin_${sprite}` : ""}`;
      const y = name.startsWith("equalizer_") && !name.startsWith("equalizer_shaded_");
      el.style.transform = offset === null ? "" : y ? `translateY(${offset}px)` : `translateX(${offset}px)`;
    }

    // A text in an element's cells, padded with spaces; null: the cells show nothing.
    function showCells(name, text) {
      const chars = text === null ? [] : Array.from(text);
      cells[name].forEach((cell, i) => { cell.className = text === null ? "" : `skin_${textCell(chars[i] ?? " ")}`; });
    }

    let lastTick = "";
    function render() {
      const s = state;
      const now = performance.now();
      main.className = s.mainShaded ? "skin_window_main_shaded" : "skin_window_main";
      eq.className = s.eqShaded ? "skin_window_equalizer_shaded" : "skin_window_equalizer";
      mainNormal.hidden = s.mainShaded;
      mainShaded.hidden = !s.mainShaded;
      eqNormal.hidden = s.eqShaded;
      eqShaded.hidden = !s.eqShaded;
      main.dataset.focused = String(s.focused === "main");
      eq.dataset.focused = String(s.focused === "equalizer");
      // The EQ toggle shows and hides the equalizer; its place on the page is kept.
      eq.style.visibility = s.eqWindow ? "" : "hidden";

      const time = timeDigits(s, now);
      const sprites = { ...mainSprites(s, time, position(s)), ...eqSprites(s) };
      for (const name of els.keys()) show(name, sprites[name] ?? null);
      showCells("main_title_text", titleText(s, now)[0]);
      const playing = s.playing !== "stop";
      // A track whose tags give no bitrate or sample rate shows 0 there, as the display does.
      const known = (v) => (Number.isFinite(v) ? v : 0);
      showCells("main_kbps", playing ? kbpsText(known(s.kbps)) : null);
      showCells("main_khz", playing ? khzText(known(s.khz)) : null);
      const rows = curveRows(s.bands, curveColumns.length, curveHeight);
      rows.forEach((row, x) => {
        const [column, strip] = curveColumns[x];
        const from = x === 0 ? row : Math.min(row, rows[x - 1]);
        const to = x === 0 ? row : Math.max(row, rows[x - 1]);
        column.style.top = `${from}px`;
        column.style.height = `${to - from + 1}px`;
        strip.style.top = `${-from}px`;
        strip.className = hasCurve ? "skin-windows-curve-strip skin_eqmain_graph_colors" : "skin-windows-curve-strip";
      });
      for (const c of Object.values(visCanvases)) c.hidden = !playing;
      lastTick = tickKey(now);
      emit("change", skin.state);
    }

    // ---- Events for the page ----------------------------------------------------------------------

    const listeners = new Map();
    function emit(name, detail) {
      for (const fn of [...(listeners.get(name) ?? [])]) fn(detail);
    }

    // ---- Pointer handling -------------------------------------------------------------------------

    function elementAt(target) {
      const el = target.closest("[data-element]");
      return el && (main.contains(el) || eq.contains(el)) ? el.dataset.element : null;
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

    // The value a slider tells the page, to notice a change.
    const sliderEvent = (name) => {
      if (name === "main_volume_thumb" || name === "equalizer_shaded_volume_thumb") return ["volume", state.volume];
      if (name === "main_balance_thumb" || name === "equalizer_shaded_balance_thumb") return ["balance", state.balance];
      if (name === "equalizer_preamp_thumb") return ["preamp", state.preamp];
      const band = name.match(/^equalizer_band_(\d)_thumb$/);
      if (band) return ["band", { band: Number(band[1]), value: state.bands[band[1]] }];
      return null;  // seek: told on release
    };
    function moveSlider(name, event) {
      const before = JSON.stringify(sliderEvent(name));
      sliderValue(name, event);
      const after = sliderEvent(name);
      if (after && JSON.stringify(after) !== before) emit(...after);
    }

    function onPointerDown(event) {
      if (event.button !== 0) return;
      state.focused = event.currentTarget === main ? "main" : "equalizer";
      let name = elementAt(event.target);
      if (name && sliderOfTrack.has(name)) name = sliderOfTrack.get(name);
      if (name && sliders[name] && (sliders[name][3] ?? (() => true))(state)) {
        state.pressed = name;
        els.get(name).setPointerCapture(event.pointerId);
        moveSlider(name, event);
      } else if (name && toggles[name]) {
        state.pressed = name;
        els.get(name).setPointerCapture(event.pointerId);
      } else if (name === "main_title_text" && titleText(state, performance.now())[1]) {
        // A scrolling title is dragged by whole cells.
        state.pressed = name;
        els.get(name).setPointerCapture(event.pointerId);
        title.fromStep = titleStep(performance.now());
        title.frozen = title.fromStep;
        title.fromX = event.clientX;
      }
      event.preventDefault();
      render();
    }

    function onPointerMove(event) {
      if (state.pressed && sliders[state.pressed] && els.get(state.pressed).hasPointerCapture(event.pointerId)) {
        moveSlider(state.pressed, event);
        render();
      } else if (state.pressed === "main_title_text") {
        // Moving left advances the text.
        title.frozen = title.fromStep + Math.round((title.fromX - event.clientX) / 5);
        render();
      }
    }

    const inside = (el, event) => {
      const box = el.getBoundingClientRect();
      return event.clientX >= box.left && event.clientX < box.right && event.clientY >= box.top && event.clientY < box.bottom;
    };

    function onPointerUp(event) {
      const name = state.pressed;
      if (!name) {
        if (event.type === "pointerup") clickedDisplay(event);
        return;
      }
      state.pressed = null;
      if (name === "main_title_text") title.resumeAt = performance.now() + 1000;
      let told = null;
      if (toggles[name] && event.type === "pointerup" && inside(els.get(name), event)) {
        if (titleButtons.has(name)) state.clicked.add(name);
        told = toggles[name](state);
        if (name === "main_pause" && state.playing === "pause") state.pausedAt = performance.now();
      } else if (name === "main_seek_thumb" || name === "main_shaded_seek_thumb") {
        if (Number.isFinite(state.duration)) state.elapsed = Math.floor((state.duration * state.position) / 100);
        told = ["seek", state.position];
      }
      render();
      if (told) emit(...told);
    }

    // Clicks on displays that are no buttons: the time (elapsed or remaining) and the visualizer.
    function clickedDisplay(event) {
      if (state.playing === "stop") return;
      const timeBoxes = [[main, 39, 26, 59, 13, false], [main, 127, 4, 25, 6, true]];
      const box = main.getBoundingClientRect();
      const x = event.clientX - box.left;
      const y = event.clientY - box.top;
      if (!main.contains(event.target)) return;
      for (const [, left, top, w, h, shaded] of timeBoxes) {
        if (shaded === state.mainShaded && x >= left && x < left + w && y >= top && y < top + h) {
          state.timeMode = state.timeMode === "elapsed" ? "remaining" : "elapsed";
          render();
          emit("timemode", state.timeMode);
          return;
        }
      }
      const vis = state.mainShaded ? [79, 5, 76, 5] : [24, 43, 76, 16];
      if (x >= vis[0] && x < vis[0] + vis[2] && y >= vis[1] && y < vis[1] + vis[3]) {
        const modes = ["spectrum", "oscilloscope", "off"];
        state.visMode = modes[(modes.indexOf(state.visMode) + 1) % modes.length];
        for (const c of Object.values(visCanvases)) c.getContext("2d").clearRect(0, 0, 76, 16);
        emit("vismode", state.visMode);
      }
    }

    for (const win of [main, eq]) {
      win.addEventListener("pointerdown", onPointerDown);
      win.addEventListener("pointermove", onPointerMove);
      win.addEventListener("pointerup", onPointerUp);
      win.addEventListener("pointercancel", onPointerUp);
      // After pointerup nothing is held any more; without one (capture taken away) the press ends.
      win.addEventListener("lostpointercapture", onPointerUp);
    }

    // ---- The running displays: blink, scroll, visualizer --------------------------------------------

    // What changes with time alone; a frame renders again only when it changes.
    function tickKey(now) {
      const time = timeDigits(state, now);
      return `${time ? "t" : "-"}${titleText(state, now)[0]}`;
    }
    let media = null;
    let frame = 0;
    const bytes = new Uint8Array(fftSize).fill(128);
    function tick() {
      frame = requestAnimationFrame(tick);
      const now = performance.now();
      if (tickKey(now) !== lastTick) render();
      if (state.playing !== "play") return;
      const graph = media ? graphs.get(media) : null;
      if (graph) graph.analyser.getByteTimeDomainData(bytes);
      else bytes.fill(128);
      const view = state.mainShaded ? "collapsed" : "expanded";
      drawVisualizer(visCanvases[view].getContext("2d"), view, state.visMode, bytes, colours, visBars[view]);
    }
    frame = requestAnimationFrame(tick);

    // ---- The page's side: state, events, a media element ---------------------------------------------

    const settable = ["playing", "elapsed", "duration", "title", "track", "kbps", "khz", "channels", "volume", "balance",
      "shuffle", "repeat", "eqOn", "eqAuto", "preamp", "bands", "eqWindow", "plWindow", "mainShaded", "eqShaded",
      "timeMode", "visMode"];

    let detachMedia = null;
    const skin = {
      mainWindow: main,
      equalizerWindow: eq,
      hasMainWindow: hasMain,
      hasEqualizer,
      // A copy of the state a page may read.
      get state() {
        const out = {};
        for (const key of settable) out[key] = Array.isArray(state[key]) ? [...state[key]] : state[key];
        return out;
      },
      set(changes) {
        for (const [key, value] of Object.entries(changes)) {
          if (!settable.includes(key)) throw new RangeError(`skin.set: no state "${key}"`);
          if (key === "playing" && value === "pause" && state.playing !== "pause") state.pausedAt = performance.now();
          state[key] = key === "bands" ? Array.from({ length: bands }, (_, i) => value[i] ?? state.bands[i]) : value;
        }
        if (media) applyAudio();
        render();
        return skin;
      },
      on(name, fn) {
        if (!listeners.has(name)) listeners.set(name, new Set());
        listeners.get(name).add(fn);
        return () => listeners.get(name).delete(fn);
      },
      attach(element) {
        detachMedia?.();
        media = element;
        detachMedia = attachMedia(element);
        return skin;
      },
      detach() {
        detachMedia?.();
        detachMedia = null;
        media = null;
      },
      // The Web Audio nodes of the attached element once it has played: context, preamp, filters,
      // balance, analyser, volume.
      get audio() { return media ? graphs.get(media) ?? null : null; },
      destroy() {
        skin.detach();
        cancelAnimationFrame(frame);
        for (const win of [main, eq]) win.replaceWith(win.cloneNode(false));
        for (const win of ownWindows) win.remove();
        link.remove();
        shapesLink?.remove();
      },
    };

    // The equalizer, balance and volume on the sound of the attached element.
    function applyAudio() {
      const graph = graphs.get(media);
      if (!graph) {
        media.volume = state.volume / 100;
        return;
      }
      graph.preamp.gain.value = state.eqOn ? 10 ** (decibels(state.preamp) / 20) : 1;
      graph.filters.forEach((f, i) => { f.gain.value = state.eqOn ? decibels(state.bands[i]) : 0; });
      graph.balance.pan.value = state.balance / 100;
      graph.volume.gain.value = state.volume / 100;
    }

    function attachMedia(element) {
      const fromMedia = () => {
        state.duration = Number.isFinite(element.duration) ? element.duration : null;
        if (!held("main_seek_thumb") && !held("main_shaded_seek_thumb")) state.elapsed = element.currentTime;
        // No title given: the file's name, from a URL that has one.
        const url = new URL(element.currentSrc || element.src || "about:blank", document.baseURI);
        if (state.title === null && /^(https?|file):$/.test(url.protocol)) {
          const last = decoded(url.pathname.slice(url.pathname.lastIndexOf("/") + 1));
          if (last) state.title = last;
        }
      };
      const startAudio = () => {
        const graph = audioGraph(element);
        if (graph) {
          if (graph.context.state === "suspended") graph.context.resume();
          applyAudio();
        }
      };
      const mediaEvents = {
        play: () => { startAudio(); state.playing = "play"; },
        playing: () => { state.playing = "play"; },
        pause: () => {
          if (state.playing !== "stop" && !element.ended) {
            state.playing = "pause";
            state.pausedAt = performance.now();
          }
        },
        ended: () => { state.playing = "stop"; },
        timeupdate: () => {}, durationchange: () => {}, loadedmetadata: () => {}, seeked: () => {}, emptied: () => {},
      };
      const handlers = Object.entries(mediaEvents).map(([name, fn]) => {
        const handler = () => { fn(); fromMedia(); render(); };
        element.addEventListener(name, handler);
        return [name, handler];
      });
      const skinEvents = {
        play: () => {
          startAudio();
          if (element.ended) element.currentTime = 0;
          element.play().catch(() => {});
        },
        pause: () => {
          if (state.playing === "play") element.play().catch(() => {});
          else if (state.playing === "pause") element.pause();
        },
        stop: () => { element.pause(); element.currentTime = 0; },
        seek: (p) => { if (Number.isFinite(element.duration)) element.currentTime = (element.duration * p) / 100; },
        volume: applyAudio, balance: applyAudio, preamp: applyAudio, band: applyAudio, eqon: applyAudio,
      };
      const off = Object.entries(skinEvents).map(([name, fn]) => skin.on(name, fn));
      fromMedia();
      state.playing = element.paused ? (element.currentTime > 0 && !element.ended ? "pause" : "stop") : "play";
      if (graphs.has(element)) applyAudio();
      else element.volume = state.volume / 100;
      render();
      return () => {
        for (const [name, handler] of handlers) element.removeEventListener(name, handler);
        for (const fn of off) fn();
      };
    }

    render();
    return skin;
  }

  globalThis.SkinWindows = Object.freeze({ mountSkin });
})();
