// ---- One mounted skin: the core that joins the windows ------------------------------------------

// The player's part of the state, shared by every window and the sound: stopped, volume 78,
// balance 0, shuffle and repeat off, EQ on and auto off, every band and the preamp at 50.
const playerState = () => ({
  playing: "stop", elapsed: 0, duration: null, title: null, track: null, kbps: null, khz: null, channels: 2,
  volume: 78, balance: 0, shuffle: false, repeat: false, eqOn: true, eqAuto: false, preamp: 50,
  bands: Array(bands).fill(50),
});

async function mountSkin(container, classicUrl, options = {}) {
  if (!(container instanceof Element)) throw new TypeError("mountSkin: the first argument must be an element");
  addPageRules();
  let base = String(classicUrl);
  if (!base.endsWith("/")) base += "/";
  const classicBase = new URL(base, document.baseURI);
  // Inside the container: classic.css scopes its rules to the element holding its <link>.
  const link = await loadSheet((l) => container.prepend(l), new URL("classic.css", classicBase).href);
  const shapesLink = await linkShapes(container, link, new URL("shapes.css", classicBase).href);

  // Which sheets the skin has: a probe takes each sheet's sprite class. Their pictures are loaded
  // and decoded before the windows show: a sprite first shown on a press (a pressed button, the
  // collapsed windows' pieces) then shows at once, as the player's do, not a moment later.
  const probe = div();
  container.append(probe);
  const sheetImages = new Map();
  for (const sprite of windowKinds.flatMap((kind) => kind.sheets)) {
    probe.className = `skin_${sprite}`;
    const image = getComputedStyle(probe).backgroundImage;
    if (image !== "none") sheetImages.set(sprite, image);
  }
  probe.remove();
  const present = new Set(sheetImages.keys());
  const decodedSheets = await decodeSheets(sheetImages.values());
  const hasSprite = (sprite) => present.has(sprite);

  // The first window has the focus; pressed: the element held down, by name; clicked: title-bar
  // buttons clicked once (they show their sprite from then on).
  // doubleSize: the windows that double drawn at twice their size. audio: the attached element's
  // sound path (media.js), which the page reads but does not set.
  const state = { focused: windowKinds[0].name, pressed: null, clicked: new Set(), position: 0, pausedAt: 0,
    ...playerState(), ...Object.assign({}, ...windowKinds.map((kind) => structuredClone(kind.state))),
    doubleSize: options.doubleSize === true, audio: null };
  const settable = [...Object.keys(playerState()), ...windowKinds.flatMap((kind) => Object.keys(kind.state)), "doubleSize"];
  const readable = [...settable, "audio"];
  // Without a track the song title spells the skin's name: the one given, else the name of the
  // folder that holds classic/ (as the converter names it).
  const folders = new URL(base, document.baseURI).pathname.split("/").filter(Boolean);
  const idleText = typeof options.title === "string" ? options.title
    : folders.length >= 2 ? decoded(folders[folders.length - 2]) : "";

  const listeners = new Map();
  const held = (name) => state.pressed === name;
  let media = null;
  const core = {
    container, state, hasSprite, idleText, held, decodedSheets,
    els: new Map(),
    cells: {},
    travel: {},
    sliders: Object.assign({}, ...windowKinds.map((kind) => kind.sliders)),
    toggles: Object.assign({}, ...windowKinds.map((kind) => kind.toggles)),
    titleButtons: new Set(windowKinds.flatMap((kind) => kind.titleButtons)),
    windows: [],
    px: (el, property) => parseInt(getComputedStyle(el).getPropertyValue(property), 10) || 0,
    pressedIf: (name, sprite) => (held(name) ? `${sprite}_pressed` : sprite),
    onOff: (on) => (on ? "_on" : ""),
    // Title-bar buttons show nothing until first clicked (the title art paints them), then their
    // own sprite while their window is focused, and the pressed one while held.
    titleButton: (name, sprite, focused) => {
      if (held(name)) return `${sprite}_pressed`;
      return state.clicked.has(name) && focused ? sprite : null;
    },
    // A press that holds an element until release.
    hold: (name, event) => {
      state.pressed = name;
      core.els.get(name).setPointerCapture(event.pointerId);
    },
    seeking: () => Object.entries(core.sliders).some(([name, slider]) => slider.released && held(name)),
    audioGraph: () => (media ? graphs.get(media) ?? null : null),
    media: () => media,
    // A text in an element's cells, padded with spaces; null: the cells show nothing.
    showCells: (name, text) => {
      const chars = text === null ? [] : Array.from(text);
      core.cells[name].forEach((cell, i) => { cell.className = text === null ? "" : `skin_${textCell(chars[i] ?? " ")}`; });
    },
    emit: (name, detail) => {
      for (const fn of [...(listeners.get(name) ?? [])]) fn(detail);
    },
    on: (name, fn) => {
      if (!listeners.has(name)) listeners.set(name, new Set());
      listeners.get(name).add(fn);
      return () => listeners.get(name).delete(fn);
    },
    render: () => render(),
  };

  // ---- Building the windows once ----------------------------------------------------------------

  const ownWindows = [];
  const windowElements = windowKinds.map((kind) => {
    const given = options[kind.element];
    if (given) return given;
    const el = div();
    container.append(el);
    ownWindows.push(el);
    return el;
  });
  const windows = windowKinds.map((kind, k) => {
    const el = windowElements[k];
    el.dataset.skinWindow = kind.name;
    const layers = kind.layers.map(({ background, elements }) => {
      const layer = div("classic-layer");
      if (background) layer.append(div(`skin_${background}`));
      for (const name of elements) {
        const child = div(`skin_at_${name}`);
        child.dataset.element = name;
        core.els.set(name, child);
        layer.append(child);
      }
      return layer;
    });
    el.replaceChildren(...layers);
    return { kind, name: kind.name, el, layers, names: kind.layers.flatMap((layer) => layer.elements) };
  });
  for (const [name, count] of windowKinds.flatMap((kind) => Object.entries(kind.cells))) {
    const box = core.els.get(name);
    box.dataset.skinCells = "";
    core.cells[name] = Array.from({ length: count }, () => box.appendChild(div()));
  }
  for (const name of Object.keys(core.sliders)) core.travel[name] = core.px(core.els.get(name), "--skin-travel");
  for (const win of windows) {
    Object.assign(win, win.kind.mount(core, win));
    win.el.hidden = !win.kind.sheets.some(hasSprite);
  }
  core.windows = windows;

  // ---- What each element shows ------------------------------------------------------------------

  // value: a sprite or null, or [sprite or null, offset of a thumb along its axis, axis ("x")].
  function show(name, value) {
    const el = core.els.get(name);
    const [sprite, offset, axis = "x"] = Array.isArray(value) ? value : [value, null];
    el.className = `skin_at_${name}${sprite ? ` skin_${sprite}` : ""}`;
    el.style.transform = offset === null ? "" : axis === "y" ? `translateY(${offset}px)` : `translateX(${offset}px)`;
  }

  let lastTick = "";
  function render() {
    const s = state;
    const now = performance.now();
    for (const win of windows) {
      const { kind, el, layers } = win;
      const collapsed = s[kind.collapsed];
      el.className = collapsed ? `skin_window_${kind.name}_shaded` : `skin_window_${kind.name}`;
      layers[0].hidden = collapsed;
      layers[1].hidden = !collapsed;
      el.dataset.focused = String(s.focused === kind.name);
      el.toggleAttribute("data-skin-double", Boolean(kind.doubles && s.doubleSize));
      // A window closed by its toggle keeps its place on the page.
      if (kind.open) el.style.visibility = s[kind.open] ? "" : "hidden";
    }
    for (const win of windows) {
      const sprites = win.sprites(s, now);
      for (const name of win.names) show(name, sprites[name] ?? null);
      win.render?.(s, now);
    }
    lastTick = tickKey(now);
    core.emit("change", skin.state);
    scheduleTick();
  }

  listenToPointers(core);

  // ---- The running displays: blink, scroll, visualizer ------------------------------------------

  // What changes with time alone; a frame renders again only when it changes. Frames are asked for
  // only while something runs (a track playing or paused, a scrolling title): an idle skin costs
  // its page nothing. Every change of state renders, and so starts them again.
  const tickKey = (now) => windows.map((win) => win.tickKey?.(now) ?? "").join("\n");
  let frame = 0;
  let destroyed = false;
  const running = (now) => state.playing !== "stop" || windows.some((win) => win.moving?.(now));
  function scheduleTick() {
    if (frame === 0 && !destroyed && running(performance.now())) frame = requestAnimationFrame(tick);
  }
  function tick() {
    frame = 0;
    const now = performance.now();
    if (tickKey(now) !== lastTick) render();
    for (const win of windows) win.tick?.(now);
    scheduleTick();
  }

  // ---- The page's side: state, events, a media element ------------------------------------------

  let detachMedia = null;
  const skin = {};
  for (const win of windows) skin[win.kind.element] = win.el;
  for (const win of windows) skin[win.kind.has] = !win.el.hidden;
  Object.defineProperties(skin, Object.getOwnPropertyDescriptors({
    // A copy of the state a page may read.
    get state() {
      const out = {};
      // Arrays copied, and the objects in them (the playlist's tracks).
      for (const key of readable) {
        out[key] = Array.isArray(state[key]) ? state[key].map((v) => (v && typeof v === "object" ? { ...v } : v)) : state[key];
      }
      return out;
    },
    set(changes) {
      for (const [key, value] of Object.entries(changes)) {
        if (!settable.includes(key)) throw new RangeError(`skin.set: no state "${key}"`);
        if (key === "playing" && value === "pause" && state.playing !== "pause") state.pausedAt = performance.now();
        state[key] = key === "bands" ? Array.from({ length: bands }, (_, i) => value[i] ?? state.bands[i]) : value;
      }
      for (const win of windows) win.changed?.(changes);
      if (media) applyAudio(media, state);
      render();
      return skin;
    },
    on: core.on,
    attach(element) {
      if (!(element instanceof HTMLMediaElement)) throw new TypeError("skin.attach: the argument must be an audio or video element");
      detachMedia?.();
      media = element;
      const detachers = [attachMedia(core, element), ...windows.map((win) => win.attach?.(element))];
      detachMedia = () => { for (const fn of detachers) fn?.(); };
      return skin;
    },
    detach() {
      detachMedia?.();
      detachMedia = null;
      media = null;
    },
    // The Web Audio nodes of the attached element once it has played: context, preamp, filters,
    // balance, analyser, volume.
    get audio() { return core.audioGraph(); },
    destroy() {
      skin.detach();
      destroyed = true;
      cancelAnimationFrame(frame);
      for (const win of windows) win.destroy?.();
      for (const win of windows) win.el.replaceWith(win.el.cloneNode(false));
      for (const el of ownWindows) el.remove();
      link.remove();
      shapesLink?.remove();
    },
  }));

  render();
  return skin;
}
