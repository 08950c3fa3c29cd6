// ---- The playlist window ----------------------------------------------------------------------------
//
// Built from pledit.bmp's sprites (classes skin_pledit_<piece>) and text.bmp's cells, at any size
// of whole steps, and the list in pledit.txt's font and colours (custom properties --skin-pl-*).
// It owns its part of the state (tracks, selection, playlistSize, plShaded, plScroll; the current
// track is the player's) and, while held, what is pressed and the open menu. Its pieces change with
// its size, so it builds them itself, placed by style, and finds what the pointer is on by its
// places rather than by elements.

const playlistRules = `
[data-skin-window=playlist] { position: relative; overflow: hidden; background: var(--skin-pl-normalbg, #000); }
[data-skin-window=playlist] [data-pl] { position: absolute; }
.skin-windows-pl-rows { display: grid; grid-template-columns: minmax(0, 1fr) auto; grid-auto-rows: 13px; overflow: hidden;
  font-family: var(--skin-pl-font, Arial), Arial, sans-serif; font-size: 9px; line-height: 13px; letter-spacing: 0.5px;
  color: var(--skin-pl-normal, #00ff00); }
.skin-windows-pl-rows > * { white-space: pre; overflow: hidden; }
.skin-windows-pl-rows > :nth-child(odd) { text-overflow: ellipsis; }
.skin-windows-pl-rows > :nth-child(even) { padding-right: 3px; text-align: right; }
.skin-windows-pl-rows > .skin-windows-pl-current { color: var(--skin-pl-current, #fff); }
.skin-windows-pl-rows > .skin-windows-pl-selected { background: var(--skin-pl-selectedbg, #00f); }`;

windowKinds.push({
  name: "playlist",
  element: "playlistWindow",
  has: "hasPlaylist",
  sheets: ["pledit_tal"],
  layers: [{ elements: [] }, { elements: [] }],
  open: "plWindow",
  collapsed: "plShaded",
  state: { plWindow: true, plShaded: false, tracks: [], selection: [], playlistSize: [275, 116], plScroll: 0 },
  cells: {},
  toggles: {},
  titleButtons: [],
  sliders: {},
  rules: playlistRules,
  mount: mountPlaylist,
});

function mountPlaylist(core, { el: win, layers: [expanded, shaded] }) {
  const { state, emit, render } = core;
  const media = () => core.media();
  // The mini transport acts as the main window's buttons.
  const mainButton = (name) => {
    // Unlike the main window's, the mini pause button starts a stopped player, as the player's does.
    const button = name === "pause" && state.playing === "stop" ? "play" : name === "previous" ? "prev" : name;
    const told = core.toggles[`main_${button}`](state);
    render();
    emit(...told);
  };
  const place = (el, [left, top, width, height]) => {
    Object.assign(el.style, { left: `${left}px`, top: `${top}px` });
    if (width !== undefined) Object.assign(el.style, { width: `${width}px`, height: `${height}px` });
    return el;
  };
  const piece = (name, tag = "piece") => {
    const el = div(name ? `skin_pledit_${name}` : "");
    el.dataset.pl = tag;
    return el;
  };
  const cellRow = (count) => {
    const box = piece(null, "cells");
    box.dataset.skinCells = "";
    const cells = Array.from({ length: count }, () => box.appendChild(div()));
    return [box, cells];
  };
  const showText = (cells, text) => {
    const chars = Array.from(text);
    cells.forEach((cell, i) => { cell.className = `skin_${textCell(chars[i] ?? " ")}`; });
  };

  // The parts that stay; the frame is made again when the size or the focus changes.
  const frame = div();
  const rows = piece(null, "rows");
  rows.classList.add("skin-windows-pl-rows");
  const thumb = piece("scroll_thumb", "thumb");
  const [running, runningCells] = cellRow(18);
  const miniSpaces = plMiniTimeCells.map(() => piece(null, "mini-space"));
  const miniGlyphs = plMiniTimeCells.map(() => piece(null, "mini-glyph"));
  const pressedButton = piece(null, "pressed");
  const menuLayer = div();
  expanded.append(frame, rows, thumb, running, ...miniSpaces, ...miniGlyphs, pressedButton, menuLayer);
  const shadedFrame = div();
  const shadedText = piece(null, "text");
  shadedText.dataset.skinCells = "";
  const shadedTime = piece(null, "time");
  shadedTime.dataset.skinCells = "";
  const shadedPressed = piece(null, "pressed");
  shaded.append(shadedFrame, shadedText, shadedTime, shadedPressed);
  // Transparent areas on top that take the skin's cursors (classic.css names them).
  const area = (layer, name) => {
    const el = div(`skin_at_playlist_${name}`);
    el.dataset.pl = "area";
    layer.append(el);
    return el;
  };
  const areas = Object.fromEntries(["title", "scroll", "resize", "collapse", "close"].map((name) => [name, area(expanded, name)]));
  const shadedAreas = Object.fromEntries(["strip", "size", "expand", "close"].map((name) => [name, area(shaded, `shaded_${name}`)]));

  // Held-down things: { what, ... } while a button is held; the open menu and its hovered item.
  let held = null;
  let menu = null;
  let anchor = null;
  let wheelRows = 0;

  const steps = () => plSteps(state.playlistSize);
  const n = () => state.tracks.length;
  const focused = () => state.focused === "playlist";

  // ---- State the page sets ------------------------------------------------------------------------

  function normalize() {
    state.tracks = Array.isArray(state.tracks) ? state.tracks : [];
    const count = n();
    // A current track past the list's end stays: a page without a list still numbers its title.
    if (!(Number.isInteger(state.track) && state.track >= 0)) state.track = null;
    state.selection = [...new Set(Array.isArray(state.selection) ? state.selection : [])]
      .filter((i) => Number.isInteger(i) && i >= 0 && i < count).sort((a, b) => a - b);
    if (anchor !== null && anchor >= count) anchor = null;
    state.playlistSize = plPixels(steps());
    state.plScroll = plClampScroll(state.plScroll, count, steps()[1]);
  }

  // ---- Drawing ----------------------------------------------------------------------------------

  let frameKey = "";
  function drawFrame() {
    const [w, h] = steps();
    const [W, H] = plPixels([w, h]);
    const key = `${w} ${h} ${state.plShaded} ${focused()}`;
    if (key === frameKey) return;
    frameKey = key;
    if (state.plShaded) {
      win.style.width = `${W}px`;
      win.style.height = `${plShadedHeight}px`;
      shadedFrame.replaceChildren(...plShadedStrip(w, focused()).map(([x, name]) => place(piece(name), [x, 0])));
      const places = plShadedPlaces(w);
      for (const [name, el] of Object.entries(shadedAreas)) place(el, places[name]);
      return;
    }
    win.style.width = `${W}px`;
    win.style.height = `${H}px`;
    const pieces = plTitleBand(w, focused()).map(([x, width, name]) => {
      const el = place(piece(`${name}`), [x, 0]);
      if (width !== 25 && !name.endsWith("c")) el.style.width = `${width}px`;
      return el;
    });
    for (const [x, y, name] of plFrame([w, h])) pieces.push(place(piece(name), [x, y]));
    frame.replaceChildren(...pieces);
    const places = plPlaces([w, h]);
    place(rows, places.rows);
    for (const [name, el] of Object.entries(areas)) place(el, places[name]);
    place(running, places.running);
    plMiniTimeLefts(w).forEach((x, i) => {
      place(miniSpaces[i], [x, H - 15]);
      place(miniGlyphs[i], [x, H - 15]);
    });
  }

  let rowsKey = "";
  function drawRows() {
    const [, h] = steps();
    const V = plVisibleRows(h);
    const off = state.plScroll;
    const key = JSON.stringify([off, V, state.track, state.selection, state.tracks.slice(off, off + V).map((t) => [plTrackName(t), t?.duration])]);
    if (key === rowsKey) return;
    rowsKey = key;
    const chosen = new Set(state.selection);
    const cells = [];
    for (let i = off; i < Math.min(n(), off + V); ++i) {
      const track = state.tracks[i];
      const name = div();
      name.textContent = `${plRowNumber(i, n())}${plTrackName(track)}`;
      const time = div();
      time.textContent = plDuration(track?.duration);
      for (const cell of [name, time]) {
        cell.dataset.row = String(i);
        if (i === state.track) cell.classList.add("skin-windows-pl-current");
        if (chosen.has(i)) cell.classList.add("skin-windows-pl-selected");
      }
      cells.push(name, time);
    }
    rows.replaceChildren(...cells);
  }

  function drawMenu() {
    if (!menu) {
      menuLayer.replaceChildren();
      return;
    }
    const places = plMenuPlaces(menu.name, steps());
    const bar = place(piece(`${menu.name}_bar`), places.bar);
    menuLayer.replaceChildren(bar, ...places.items.map(([item, x, y], k) =>
      place(piece(`${menu.name}_${item}${k === menu.hover ? "_selected" : ""}`, "menu-item"), [x, y])));
  }

  function drawPlaylist(now) {
    normalize();
    drawFrame();
    const [w, h] = steps();
    const W = plPixels([w, h])[0];
    if (state.plShaded) {
      const text = Array.from(plShadedText(state.tracks, state.track, w));
      shadedText.replaceChildren(...text.map((ch) => div(`skin_${textCell(ch)}`)));
      place(shadedText, [5, 4]);
      const duration = state.track === null ? "" : plDuration(state.tracks[state.track]?.duration);
      shadedTime.replaceChildren(...Array.from(duration).map((ch) => div(`skin_${textCell(ch)}`)));
      place(shadedTime, [W - 30 - 5 * duration.length, 4]);
      const button = { size: null, expand: "expand_pressed", close: "close_pressed" }[held?.what];
      shadedPressed.className = button ? `skin_pledit_${button}` : "";
      if (button) place(shadedPressed, plShadedPlaces(w)[held.what]);
      return;
    }
    drawRows();
    thumb.className = held?.what === "thumb" || held?.what === "side" ? "skin_pledit_scroll_thumb_pressed" : "skin_pledit_scroll_thumb";
    place(thumb, [W - 15, plThumbTop(state.plScroll, n(), h)]);
    showText(runningCells, plRunningText(state.tracks, state.selection));
    const glyphs = miniTimeNow(now);
    miniSpaces.forEach((el) => { el.className = `skin_${textCell(" ")}`; });
    miniGlyphs.forEach((el, i) => { el.className = glyphs ? `skin_${textCell(glyphs[i])}` : ""; });
    const button = { collapse: "collapse_pressed", close: "close_pressed" }[held?.what];
    pressedButton.className = button ? `skin_pledit_${button}` : "";
    if (button) place(pressedButton, plPlaces([w, h])[held.what]);
    drawMenu();
  }

  function miniTimeNow(now) {
    if (plBlinkedOut(state.playing, now - state.pausedAt)) return null;
    return plMiniTime(state.playing, state.elapsed, state.duration, state.timeMode === "remaining");
  }
  const tickKey = (now) => String(miniTimeNow(now));

  // ---- Playing the list -------------------------------------------------------------------------

  // Makes track i the current one: its title and length stand until the element knows better.
  // With an element and a URL the element loads it; `play` starts it.
  function loadTrack(i, play) {
    const track = state.tracks[i];
    state.track = i;
    state.title = plTrackName(track);
    state.duration = Number.isFinite(track?.duration) ? track.duration : null;
    state.elapsed = 0;
    const element = media();
    if (element && typeof track?.url === "string") {
      const url = new URL(track.url, document.baseURI).href;
      if (element.src !== url) element.src = url;
      else element.currentTime = 0;
      if (play) element.play().catch(() => {});
    } else if (play) {
      state.playing = "play";
    }
    if (play) emit("playtrack", { index: i });
  }

  // The track after (dir 1) or before (-1) the current one, by shuffle and repeat; null past an end.
  function neighbour(dir) {
    const count = n();
    if (count === 0) return null;
    if (state.shuffle && count > 1) {
      const other = Math.floor(Math.random() * (count - 1));
      return state.track === null || other < state.track ? other : other + 1;
    }
    if (state.track === null) return dir > 0 ? 0 : count - 1;
    const next = state.track + dir;
    if (next >= 0 && next < count) return next;
    return state.repeat ? (next + count) % count : null;
  }

  function step(dir) {
    const next = neighbour(dir);
    if (next === null) {
      if (n() > 0) stopPlayback();
      return;
    }
    loadTrack(next, state.playing === "play");
  }

  function stopPlayback() {
    state.playing = "stop";
    state.elapsed = 0;
    const element = media();
    if (element) {
      element.pause();
      if (element.currentSrc) element.currentTime = 0;
    }
  }

  // Play with an element that has nothing loaded loads the current track, else the first selected,
  // else the first (the play button tells the page; no playtrack). Without an element the page
  // plays what it likes.
  function beforePlay() {
    const element = media();
    if (n() === 0 || !element) return;
    if (state.track === null || !(element.currentSrc || element.getAttribute("src"))) {
      loadTrack(state.track ?? state.selection[0] ?? 0, false);
    }
  }

  // The attached element's end plays the next track.
  function followMedia(element) {
    const ended = () => {
      if (n() === 0 || state.track === null) return;
      const next = neighbour(1);
      if (next === null) {
        stopPlayback();
      } else {
        loadTrack(next, true);
      }
      render();
    };
    element.addEventListener("ended", ended);
    return () => element.removeEventListener("ended", ended);
  }

  // ---- List edits -------------------------------------------------------------------------------

  function keep(indices) {
    const result = plKeep(state.tracks, indices, state.track);
    const lost = state.track !== null && result.current === null;
    state.tracks = result.tracks;
    state.track = result.current;
    state.selection = [];
    anchor = null;
    if (lost) stopPlayback();
  }
  function clearList() {
    stopPlayback();
    keep([]);
    state.plScroll = 0;
  }
  const all = () => state.tracks.map((_, i) => i);
  const menuActions = {
    sel_all: () => { state.selection = all(); },
    sel_zero: () => { state.selection = []; },
    sel_inv: () => { const chosen = new Set(state.selection); state.selection = all().filter((i) => !chosen.has(i)); },
    rem_sel: () => { const chosen = new Set(state.selection); keep(all().filter((i) => !chosen.has(i))); },
    rem_crop: () => keep(state.selection),
    rem_all: clearList,
    list_new: clearList,
  };
  const selectionEdits = new Set(["sel_all", "sel_zero", "sel_inv", "rem_sel", "rem_crop", "rem_all", "list_new"]);

  // ---- Pointer ----------------------------------------------------------------------------------

  const inBox = ([x, y], [left, top, width, height]) => x >= left && x < left + width && y >= top && y < top + height;
  function pointAt(event) {
    const box = win.getBoundingClientRect();
    return [event.clientX - box.left, event.clientY - box.top];
  }
  // The row under a point of the list box, or null below the last one.
  function rowAt([, y]) {
    const i = state.plScroll + Math.max(0, Math.floor((y - 23) / plRowHeight));
    return i < Math.min(n(), state.plScroll + plVisibleRows(steps()[1])) ? i : null;
  }
  function setScroll(off) {
    const next = plClampScroll(off, n(), steps()[1]);
    if (next === state.plScroll) return false;
    state.plScroll = next;
    emit("scroll", next);
    return true;
  }
  function setSelection(selection) {
    const before = state.selection.join();
    state.selection = selection;
    if (selection.join() !== before) emit("select", [...selection]);
  }
  function setSize(size) {
    const before = state.playlistSize.join();
    state.playlistSize = plPixels(size);
    state.plScroll = plClampScroll(state.plScroll, n(), size[1]);
    if (state.playlistSize.join() !== before) emit("resize", [...state.playlistSize]);
  }

  function menuItemAt(point) {
    if (!menu) return null;
    const found = plMenuPlaces(menu.name, steps()).items.findIndex(([, x, y, w, h]) => inBox(point, [x, y, w, h]));
    return found < 0 ? null : found;
  }

  function pressExpanded(event, point) {
    const [w, h] = steps();
    const places = plPlaces([w, h]);
    if (menu) {
      const item = menuItemAt(point);
      if (item !== null) {
        held = { what: "menu-item", item };
        return;
      }
      const reopen = Object.keys(plMenus).find((name) => inBox(point, places[`menu_${name}`]));
      menu = null;
      if (reopen === undefined) return;
    }
    const menuName = Object.keys(plMenus).find((name) => inBox(point, places[`menu_${name}`]));
    if (menuName) {
      // Open: the item under the pointer (the bottom one, over the button) lit at once.
      menu = { name: menuName, hover: plMenus[menuName].length - 1 };
      return;
    }
    for (const what of ["collapse", "close", "resize", "up", "down", "mini_time", ...plMiniButtons.map((b) => `mini_${b}`)]) {
      if (inBox(point, places[what])) {
        held = { what, x: event.clientX, y: event.clientY, size: [w, h] };
        if (what === "up") setScroll(state.plScroll - plArrowStep);
        if (what === "down") setScroll(state.plScroll + plArrowStep);
        return;
      }
    }
    if (inBox(point, places.scroll) && n() > plVisibleRows(h)) {
      const top = plThumbTop(state.plScroll, n(), h);
      const grab = point[1] >= top && point[1] < top + 18 ? point[1] - top : 9;
      held = { what: "thumb", grab };
      setScroll(plScrollAt(point[1], grab, n(), h));
      return;
    }
    // The player shows the pressed thumb while the button is held anywhere in the right side
    // column, though only the track moves the list.
    if (inBox(point, places.side)) {
      held = { what: "side" };
      return;
    }
    if (inBox(point, places.list)) {
      const row = rowAt(point);
      if (row === null) {
        setSelection([]);
        return;
      }
      const mode = event.shiftKey ? "range" : event.ctrlKey || event.metaKey ? "toggle" : "plain";
      const [selection, nextAnchor] = plSelectPress(state.selection, anchor, row, mode);
      anchor = nextAnchor;
      setSelection(selection);
      if (mode === "plain") held = { what: "rows", y: point[1], moved: 0 };
    }
  }

  function pressShaded(event, point) {
    const places = plShadedPlaces(steps()[0]);
    for (const what of ["size", "expand", "close"]) {
      if (inBox(point, places[what])) {
        held = { what, x: event.clientX, size: steps() };
        return;
      }
    }
  }

  function onPointerDown(event) {
    if (event.button !== 0 && event.button !== 2) return;
    state.focused = "playlist";
    const point = pointAt(event);
    if (state.plShaded) pressShaded(event, point);
    else pressExpanded(event, point);
    if (held) win.setPointerCapture(event.pointerId);
    event.preventDefault();
    render();
  }

  function onPointerMove(event) {
    const point = pointAt(event);
    if (menu && !held) {
      const item = menuItemAt(point);
      if (item !== null && item !== menu.hover) {
        menu.hover = item;
        render();
      }
      return;
    }
    if (!held) return;
    const [w, h] = steps();
    if (held.what === "thumb") {
      setScroll(plScrollAt(point[1], held.grab, n(), h));
    } else if (held.what === "resize") {
      setSize([Math.max(0, held.size[0] + Math.floor((event.clientX - held.x) / 25 + 0.5)),
        Math.max(0, held.size[1] + Math.floor((event.clientY - held.y) / 29 + 0.5))]);
    } else if (held.what === "size") {
      // Collapsed, the handle sets the width only.
      setSize([Math.max(0, held.size[0] + Math.floor((event.clientX - held.x) / 25 + 0.5)), h]);
    } else if (held.what === "rows" && inBox(point, plPlaces([w, h]).list)) {
      const want = Math.floor((point[1] - held.y) / plRowHeight);
      if (want !== held.moved) {
        const moved = plMoveSelection(n(), state.selection, want - held.moved, state.track);
        held.moved = want;
        if (moved) {
          state.tracks = moved.order.map((i) => state.tracks[i]);
          state.track = moved.current;
          anchor = null;
          setSelection(moved.selection);
        }
      }
    } else if (held.what === "menu-item") {
      const item = menuItemAt(point);
      if (item !== null) menu.hover = item;
    } else {
      return;
    }
    render();
  }

  function onPointerUp(event) {
    if (!held) return;
    const was = held;
    held = null;
    const point = pointAt(event);
    const released = event.type === "pointerup";
    const told = [];
    const over = (box) => released && inBox(point, box);
    if (was.what === "menu-item") {
      const item = menuItemAt(point);
      if (released && item !== null) {
        const choice = plMenus[menu.name][item];
        const key = `${menu.name}_${choice}`;
        const before = state.selection.join();
        menuActions[key]?.();
        if (selectionEdits.has(key) && state.selection.join() !== before) told.push(["select", [...state.selection]]);
        told.push(["menu", { menu: menu.name, item: choice }]);
        menu = null;
      }
    } else if (state.plShaded) {
      const places = plShadedPlaces(steps()[0]);
      if (was.what === "expand" && over(places.expand)) {
        state.plShaded = false;
        told.push(["collapse", { window: "playlist", collapsed: false }]);
      } else if (was.what === "close" && over(places.close)) {
        state.plWindow = false;
        told.push(["close", { window: "playlist" }]);
      }
    } else {
      const places = plPlaces(steps());
      if (was.what === "collapse" && over(places.collapse)) {
        state.plShaded = true;
        menu = null;
        told.push(["collapse", { window: "playlist", collapsed: true }]);
      } else if (was.what === "close" && over(places.close)) {
        state.plWindow = false;
        told.push(["close", { window: "playlist" }]);
      } else if (was.what === "mini_time" && over(places.mini_time) && state.playing !== "stop") {
        state.timeMode = state.timeMode === "elapsed" ? "remaining" : "elapsed";
        told.push(["timemode", state.timeMode]);
      } else if (was.what.startsWith("mini_") && was.what !== "mini_time" && over(places[was.what])) {
        mainButton(was.what.slice(5));
        return;
      }
    }
    render();
    for (const t of told) emit(...t);
  }

  function onDoubleClick(event) {
    const point = pointAt(event);
    if (state.plShaded) {
      const places = plShadedPlaces(steps()[0]);
      if (["size", "expand", "close"].some((what) => inBox(point, places[what]))) return;
      state.plShaded = false;
      render();
      emit("collapse", { window: "playlist", collapsed: false });
      return;
    }
    const places = plPlaces(steps());
    if (inBox(point, places.title) && !inBox(point, places.collapse) && !inBox(point, places.close)) {
      state.plShaded = true;
      menu = null;
      render();
      emit("collapse", { window: "playlist", collapsed: true });
    } else if (inBox(point, places.list) && !menu) {
      const row = rowAt(point);
      if (row === null) return;
      loadTrack(row, true);
      render();
    }
  }

  function onWheel(event) {
    event.preventDefault();
    if (state.plShaded) return;
    const pixels = event.deltaMode === 1 ? event.deltaY * plRowHeight : event.deltaMode === 2 ? event.deltaY * 13 * plVisibleRows(steps()[1]) : event.deltaY;
    wheelRows += plWheelRows(pixels);
    const whole = Math.trunc(wheelRows);
    wheelRows -= whole;
    if (whole !== 0 && setScroll(state.plScroll + whole)) render();
  }

  // A press outside an open menu's window closes it too.
  const closeMenu = (event) => {
    if (menu && !win.contains(event.target)) {
      menu = null;
      render();
    }
  };
  win.addEventListener("pointerdown", onPointerDown);
  win.addEventListener("pointermove", onPointerMove);
  win.addEventListener("pointerup", onPointerUp);
  win.addEventListener("pointercancel", onPointerUp);
  win.addEventListener("lostpointercapture", onPointerUp);
  win.addEventListener("dblclick", onDoubleClick);
  win.addEventListener("wheel", onWheel, { passive: false });
  win.addEventListener("contextmenu", (event) => event.preventDefault());
  document.addEventListener("pointerdown", closeMenu, true);

  // With an element attached the list plays: play with nothing loaded starts it, previous and next
  // step through it. Without one they are only told, and the page plays what it likes.
  core.on("play", beforePlay);
  core.on("previous", () => { if (n() && media()) { step(-1); render(); } });
  core.on("next", () => { if (n() && media()) { step(1); render(); } });

  // A current track set by the page shows its entry's title and length, unless the page gives them.
  function changed(changes) {
    normalize();
    const entry = state.track === null ? undefined : state.tracks[state.track];
    if (("track" in changes || "tracks" in changes) && entry && !("title" in changes)) {
      state.title = plTrackName(entry);
      if (!("duration" in changes)) state.duration = Number.isFinite(entry.duration) ? entry.duration : null;
    }
  }

  return {
    sprites: () => ({}),
    render: (s, now) => drawPlaylist(now),
    tickKey,
    changed,
    attach: followMedia,
    destroy: () => document.removeEventListener("pointerdown", closeMenu, true),
  };
}
