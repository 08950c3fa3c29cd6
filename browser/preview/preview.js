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

// ---- The main window, the equalizer and the playlist, from classic/ --------------------------------
//
// skin-windows-global.js (the script form of the module skin-windows.js) builds and runs them, the
// playlist too; this page only places them, lists a few tunes it makes and plays them. Without the
// live playlist the one assembled from web/ stands, and the PL toggle shows and hides it.
(() => {
  const classicFiles = JSON.parse(document.getElementById("classic-files").textContent);
  const hasClassic = classicFiles === null || classicFiles.includes("classic.css");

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

  // A few short tunes made here, nobody's recording: notes the browser's audio engine renders
  // offline, written out as WAV files. [title, the notes in semitones from A4, waveform].
  const tuneNotes = [
    ["Rising thirds", [0, 4, 7, 12, 7, 4, 0, -5, 0, 4, 7, 12, 16, 12, 7, 4], "triangle"],
    ["Square steps", [12, 7, 3, 0, 3, 7, 12, 15, 12, 10, 7, 3], "square"],
    ["Slow sines", [-12, -5, 0, 4, -7, 0, 4, 7], "sine"],
  ];
  const tuneRate = 22050;
  const noteSeconds = 0.3;
  function wavUrl(buffer) {
    const frames = buffer.length;
    const data = new DataView(new ArrayBuffer(44 + frames * 4));
    const text = (at, s) => [...s].forEach((c, i) => data.setUint8(at + i, c.charCodeAt(0)));
    text(0, "RIFF"); data.setUint32(4, 36 + frames * 4, true); text(8, "WAVEfmt ");
    data.setUint32(16, 16, true); data.setUint16(20, 1, true); data.setUint16(22, 2, true);
    data.setUint32(24, tuneRate, true); data.setUint32(28, tuneRate * 4, true); data.setUint16(32, 4, true);
    data.setUint16(34, 16, true); text(36, "data"); data.setUint32(40, frames * 4, true);
    const [left, right] = [buffer.getChannelData(0), buffer.getChannelData(1)];
    for (let i = 0; i < frames; ++i) {
      data.setInt16(44 + i * 4, Math.round(Math.max(-1, Math.min(1, left[i])) * 32767), true);
      data.setInt16(46 + i * 4, Math.round(Math.max(-1, Math.min(1, right[i])) * 32767), true);
    }
    return URL.createObjectURL(new Blob([data], { type: "audio/wav" }));
  }
  async function renderTune([title, notes, type]) {
    const seconds = notes.length * noteSeconds;
    const context = new OfflineAudioContext(2, Math.round(tuneRate * seconds), tuneRate);
    notes.forEach((note, n) => {
      const start = n * noteSeconds;
      const oscillator = context.createOscillator();
      oscillator.type = type;
      oscillator.frequency.value = 440 * 2 ** (note / 12);
      const envelope = context.createGain();
      envelope.gain.setValueAtTime(0, start);
      envelope.gain.linearRampToValueAtTime(type === "square" ? 0.15 : 0.4, start + 0.02);
      envelope.gain.exponentialRampToValueAtTime(0.01, start + noteSeconds);
      const pan = context.createStereoPanner();
      pan.pan.value = n % 2 ? -0.4 : 0.4;
      oscillator.connect(envelope).connect(pan).connect(context.destination);
      oscillator.start(start);
      oscillator.stop(start + noteSeconds);
    });
    return { title, duration: seconds, url: wavUrl(await context.startRendering()) };
  }
  const generatedTunes = () => Promise.all(tuneNotes.map(renderTune));

  // A short tune as a WAV file made here: a few bars of stereo triangle notes, nobody's recording.
  function generatedTune() {
    const rate = 22050;
    const notes = [0, 4, 7, 12, 7, 4, 0, -5, 0, 4, 7, 12, 16, 12, 7, 4];
    const noteSeconds = 0.3;
    const frames = Math.round(rate * noteSeconds * notes.length);
    const data = new DataView(new ArrayBuffer(44 + frames * 4));
    const text = (at, s) => [...s].forEach((c, i) => data.setUint8(at + i, c.charCodeAt(0)));
    text(0, "RIFF"); data.setUint32(4, 36 + frames * 4, true); text(8, "WAVEfmt ");
    data.setUint32(16, 16, true); data.setUint16(20, 1, true); data.setUint16(22, 2, true);
    data.setUint32(24, rate, true); data.setUint32(28, rate * 4, true); data.setUint16(32, 4, true);
    data.setUint16(34, 16, true); text(36, "data"); data.setUint32(40, frames * 4, true);
    for (let i = 0; i < frames; ++i) {
      const n = Math.floor(i / (rate * noteSeconds));
      const t = (i % (rate * noteSeconds)) / rate;
      const hz = 330 * 2 ** (notes[n] / 12);
      const phase = (t * hz) % 1;
      const envelope = Math.min(1, t * 50) * Math.exp(-3 * t);
      const v = (4 * Math.abs(phase - 0.5) - 1) * envelope * 0.5;
      const pan = n % 2 ? 0.3 : 0.7;
      data.setInt16(44 + i * 4, Math.round(v * (1 - pan) * 32767), true);
      data.setInt16(46 + i * 4, Math.round(v * pan * 32767), true);
    }
    return { url: URL.createObjectURL(new Blob([data], { type: "audio/wav" })), rate };
  }

  async function start() {
    const box = document.getElementById("classic-windows");
    const mainFigure = document.getElementById("main-window").closest("figure");
    const eqFigure = document.getElementById("equalizer-window").closest("figure");
    const plFigure = document.getElementById("playlist-window").closest("figure");
    const staticPlaylist = document.querySelector('.window-box[data-sheet="pledit"]');
    let skin;
    try {
      skin = await SkinWindows.mountSkin(box, "classic/", {
        mainWindow: document.getElementById("main-window"),
        equalizerWindow: document.getElementById("equalizer-window"),
        playlistWindow: document.getElementById("playlist-window"),
        title: readName(),
      });
    } catch {
      box.remove();
      return;
    }
    if (!skin.hasMainWindow && !skin.hasEqualizer && !skin.hasPlaylist) {
      box.remove();
      return;
    }
    if (!skin.hasMainWindow) mainFigure.remove();
    if (!skin.hasEqualizer) eqFigure.remove();
    if (!skin.hasPlaylist) plFigure.remove();
    else if (staticPlaylist) staticPlaylist.style.display = "none";
    box.hidden = false;
    // Without a sound the windows pretend a track of five minutes: seeking moves the time.
    skin.set({ duration: 300 });
    // The EQ and PL toggles show and hide those windows; their place on the page is kept.
    skin.on("change", (state) => {
      eqFigure.style.visibility = state.eqWindow ? "" : "hidden";
      if (staticPlaylist && !skin.hasPlaylist) staticPlaylist.style.visibility = state.plWindow ? "" : "hidden";
    });
    const button = document.getElementById("play-sound");
    button.hidden = false;
    let audio = null;
    const attach = () => {
      if (audio) return false;
      audio = document.createElement("audio");
      audio.id = "generated-sound";
      button.after(audio);
      skin.attach(audio);
      return true;
    };
    if (skin.hasPlaylist) {
      // The tunes in the playlist; the first double-click (or the button) brings the sound in.
      const tunes = await generatedTunes();
      skin.set({ tracks: tunes });
      skin.on("playtrack", ({ index }) => {
        if (!attach()) return;
        skin.set({ channels: 2, khz: tuneRate / 1000, kbps: (tuneRate * 32) / 1000 });
        audio.src = tunes[index].url;
        audio.play();
      });
      button.addEventListener("click", () => {
        if (attach()) {
          const index = skin.state.track ?? 0;
          skin.set({ track: index, channels: 2, khz: tuneRate / 1000, kbps: (tuneRate * 32) / 1000 });
          audio.src = tunes[index].url;
        }
        audio.play();
      });
    } else {
      button.addEventListener("click", () => {
        if (attach()) {
          const tune = generatedTune();
          audio.src = tune.url;
          audio.loop = true;
          skin.set({ title: "Generated tune", channels: 2, khz: tune.rate / 1000, kbps: (tune.rate * 32) / 1000 });
        }
        audio.play();
      });
    }
    const note = document.getElementById("no-windows");
    if (note) note.hidden = true;
    document.documentElement.dataset.classicWindows = "ready";
  }

  function whenReady() {
    if (!hasClassic) {
      document.getElementById("classic-windows").remove();
      return;
    }
    start();
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", whenReady);
  else whenReady();
})();

// ---- The skin maker's texts -------------------------------------------------------------------------
//
// Readme files and the like, from #skin-texts: each under its file name, always as text, never as
// markup, placed after the windows.
(() => {
  function showTexts() {
    const texts = JSON.parse(document.getElementById("skin-texts")?.textContent ?? "null");
    if (!Array.isArray(texts) || texts.length === 0) return;
    const section = document.createElement("section");
    section.className = "skin-texts";
    section.id = "skin-texts-list";
    const heading = document.createElement("h2");
    heading.textContent = "Texts";
    section.append(heading);
    for (const { file, text, cut } of texts) {
      const figure = document.createElement("figure");
      figure.className = "skin-text";
      const caption = document.createElement("figcaption");
      caption.textContent = cut ? `${file} (cut short)` : file;
      const body = document.createElement("pre");
      body.textContent = text;
      figure.append(caption, body);
      section.append(figure);
    }
    const after = document.getElementById("no-windows") ?? document.querySelector(".windows");
    if (after) after.after(section);
    else document.querySelector("main")?.append(section);
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", showTexts);
  else showTexts();
})();
