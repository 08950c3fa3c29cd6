// ---- The page: the module's own rules, the skin's style sheets ---------------------------------

// What the module needs beyond classic.css, once per document. Sprites are never smoothed, at any
// scale, on any screen. Double size scales a window from its corner, so that every window pixel
// stays one sprite pixel, and gives it a right and a bottom margin of its own size: what follows
// it in the page's flow moves by the change.
const pageRules = `
[data-skin-window] { touch-action: none; user-select: none; -webkit-user-select: none; }
[data-skin-cells] { display: flex; }
[data-skin-cells] > * { flex: none; }
.skin-windows-curve-column { position: absolute; width: 1px; overflow: hidden; }
.skin-windows-curve-strip { position: absolute; left: 0; }
.skin-windows-vis { position: absolute; display: block; }
[data-skin-window] { image-rendering: pixelated; }
[data-skin-window][data-skin-double] { transform: scale(2); transform-origin: 0 0; }
[data-skin-window][data-skin-double]:is(.skin_window_main, .skin_window_equalizer) { margin-right: 275px; margin-bottom: 116px; }
[data-skin-window][data-skin-double]:is(.skin_window_main_shaded, .skin_window_equalizer_shaded) { margin-right: 275px; margin-bottom: 14px; }`;
function addPageRules() {
  if (document.querySelector("style[data-skin-windows]")) return;
  const style = document.createElement("style");
  style.dataset.skinWindows = "";
  style.textContent = pageRules + windowKinds.map((kind) => kind.rules ?? "").join("");
  document.head.append(style);
}

function div(className) {
  const el = document.createElement("div");
  if (className) el.className = className;
  return el;
}

// The pictures of computed background-image values (url("...")), loaded and decoded. The skin keeps
// them, so that the page keeps them in memory. One that does not load is left to its sprites'
// rules, which then show nothing, as they would without it.
async function decodeSheets(backgroundImages) {
  const urls = new Set();
  for (const value of backgroundImages) {
    const quoted = /^url\("((?:[^"\\]|\\.)*)"\)$/.exec(value);
    if (quoted) urls.add(quoted[1].replace(/\\(.)/g, "$1"));
  }
  const images = [...urls].map((url) => Object.assign(new Image(), { src: url }));
  await Promise.all(images.map((image) => image.decode().catch(() => {})));
  return images;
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
  const windowClasses = windowKinds.flatMap(({ name }) => [`skin_window_${name}`, `skin_window_${name}_shaded`]);
  const clipped = windowClasses.some((name) => {
    probe.className = name;
    return getComputedStyle(probe).clipPath !== "none";
  });
  probe.remove();
  if (!clipped) return null;
  return loadSheet((link) => sheetLink.after(link), href).catch(() => null);
}
