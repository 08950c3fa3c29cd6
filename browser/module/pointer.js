// ---- Pointer and slider behaviour ---------------------------------------------------------------

// Buttons: a window's toggles map an element to what a click (press and release over the button)
// changes in the state, and the event it tells: [name, detail?].
//
// Sliders: a window's sliders map a thumb to
//   track     the element of its track (a press there takes the thumb), or null
//   axis      "x" or "y"
//   set(s, f) sets the value from the thumb's share f of its travel (0..1, from the value-0 end for
//             x, from the top for y)
//   enabled?  (s) => whether it moves now
//   told?     (s) => the event it tells when its value changes while dragged
//   released? (s) => the event it tells on release
//   label?    (s) => the main window's title text while it is held (null: the usual text)
const volumeSlider = (track) => ({
  track, axis: "x", set: (s, f) => { s.volume = Math.round(100 * f); }, told: (s) => ["volume", s.volume],
});
const balanceSlider = (track) => ({
  track, axis: "x", set: (s, f) => { s.balance = Math.round(200 * f) - 100; }, told: (s) => ["balance", s.balance],
});

// The share of its travel span (pixels) at which a pointer event puts a thumb's centre.
function thumbShare(thumb, axis, span, event) {
  const box = thumb.offsetParent.getBoundingClientRect();
  const along = axis === "x" ? event.clientX - box.left - thumb.offsetLeft - thumb.offsetWidth / 2
    : event.clientY - box.top - thumb.offsetTop - thumb.offsetHeight / 2;
  return span > 0 ? clamp(along / span, 0, 1) : 0;
}

const inside = (el, event) => {
  const box = el.getBoundingClientRect();
  return event.clientX >= box.left && event.clientX < box.right && event.clientY >= box.top && event.clientY < box.bottom;
};

// Presses, drags and clicks on a mounted skin's windows. core: the mount's state, elements
// (core.els), windows (each with its element and its part's optional hooks press, move, released,
// click), merged toggles, title buttons and sliders, travel, render and emit.
function listenToPointers(core) {
  const { state, els, sliders, toggles, titleButtons } = core;
  const sliderOfTrack = new Map(Object.entries(sliders).filter(([, s]) => s.track).map(([thumb, s]) => [s.track, thumb]));

  function elementAt(target) {
    const el = target.closest("[data-element]");
    return el && core.windows.some((w) => w.el.contains(el)) ? el.dataset.element : null;
  }

  function moveSlider(name, event) {
    const slider = sliders[name];
    const before = JSON.stringify(slider.told?.(state) ?? null);
    slider.set(state, thumbShare(els.get(name), slider.axis, core.travel[name], event));
    const after = slider.told?.(state) ?? null;
    if (after && JSON.stringify(after) !== before) core.emit(...after);
  }

  function onPointerDown(event) {
    if (event.button !== 0) return;
    state.focused = core.windows.find((w) => w.el === event.currentTarget).name;
    let name = elementAt(event.target);
    if (name && sliderOfTrack.has(name)) name = sliderOfTrack.get(name);
    if (name && sliders[name] && (sliders[name].enabled?.(state) ?? true)) {
      core.hold(name, event);
      moveSlider(name, event);
    } else if (name && toggles[name]) {
      core.hold(name, event);
    } else if (name) {
      for (const w of core.windows) if (w.press?.(name, event)) break;
    }
    event.preventDefault();
    core.render();
  }

  function onPointerMove(event) {
    if (state.pressed && sliders[state.pressed] && els.get(state.pressed).hasPointerCapture(event.pointerId)) {
      moveSlider(state.pressed, event);
      core.render();
    } else if (state.pressed && core.windows.some((w) => w.move?.(event))) {
      core.render();
    }
  }

  function onPointerUp(event) {
    const name = state.pressed;
    if (!name) {
      if (event.type === "pointerup") for (const w of core.windows) w.click?.(event);
      return;
    }
    state.pressed = null;
    for (const w of core.windows) w.released?.(name);
    let told = null;
    if (toggles[name] && event.type === "pointerup" && inside(els.get(name), event)) {
      if (titleButtons.has(name)) state.clicked.add(name);
      told = toggles[name](state);
    } else if (sliders[name]?.released) {
      told = sliders[name].released(state);
    }
    core.render();
    if (told) core.emit(...told);
  }

  for (const { el } of core.windows) {
    el.addEventListener("pointerdown", onPointerDown);
    el.addEventListener("pointermove", onPointerMove);
    el.addEventListener("pointerup", onPointerUp);
    el.addEventListener("pointercancel", onPointerUp);
    // After pointerup nothing is held any more; without one (capture taken away) the press ends.
    el.addEventListener("lostpointercapture", onPointerUp);
  }
}
