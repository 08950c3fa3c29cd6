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
