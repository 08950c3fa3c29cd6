// ---- A media element attached to a skin ---------------------------------------------------------

// The skin follows the element (play, pause, the end, the time, the duration, the file's name) and
// its buttons and sliders drive it. core: the mount's state, render, on and emit (the skin's),
// windows, seeking (whether a seek thumb is held). Returns the function that detaches it.
function attachMedia(core, element) {
  const { state } = core;
  const apply = () => applyAudio(element, state);
  const fromMedia = () => {
    // Until the element knows the length, the playlist entry's stands.
    const entry = state.track === null ? null : state.tracks?.[state.track];
    state.duration = Number.isFinite(element.duration) ? element.duration
      : Number.isFinite(entry?.duration) ? entry.duration : null;
    if (!core.seeking()) state.elapsed = element.currentTime;
    // No title given: the file's name, from a URL that has one.
    const url = new URL(element.currentSrc || element.src || "about:blank", document.baseURI);
    if (state.title === null && /^(https?|file):$/.test(url.protocol)) {
      const last = decoded(url.pathname.slice(url.pathname.lastIndexOf("/") + 1));
      if (last) state.title = last;
    }
  };
  // The sound's path, told to the page when it changes (not while the element has no source). An
  // element routed through the graph stays there: a source that may not be read then plays
  // through a stand-in.
  let why = null;
  const checkPath = () => {
    const [path, reason] = soundPath(element) ?? [state.audio ?? "graph", why];
    const routed = path === "element" && graphs.has(element);
    const standIn = standIns.get(element);
    if (standIn && (!routed || standIn.source !== element.currentSrc)) {
      standIn.stop();
      standIns.delete(element);
    }
    if (routed && !standIns.has(element)) standIns.set(element, standInFor(element));
    const detail = routed ? `${reason}; the element already plays through the audio graph, which the browser `
      + "then feeds silence: a second element plays the sound in step with it" : reason;
    if (path === state.audio && detail === why) return;
    const told = state.audio !== null || path !== "graph";
    state.audio = path;
    why = detail;
    apply();
    if (told) core.emit("audio", { audio: path, reason: detail });
  };
  // Browsers let an audio context start only on a user's gesture, and one made without stays
  // suspended, silencing the element routed into it: the graph is made, or resumed, only while the
  // user has just acted (a click on the skin, or on the page's own controls that plays the element).
  const startAudio = () => {
    checkPath();
    if (state.audio !== "graph") return;
    if (!graphs.has(element) && navigator.userActivation && !navigator.userActivation.isActive) return;
    const graph = audioGraph(element);
    if (graph) {
      if (graph.context.state === "suspended") graph.context.resume();
      apply();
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
    loadstart: checkPath, emptied: checkPath,
    timeupdate: () => {}, durationchange: () => {}, loadedmetadata: () => {}, seeked: () => {},
  };
  const handlers = Object.entries(mediaEvents).map(([name, fn]) => {
    const handler = () => { fn(); fromMedia(); core.render(); };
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
    volume: apply, balance: apply, preamp: apply, band: apply, eqon: apply,
  };
  const off = Object.entries(skinEvents).map(([name, fn]) => core.on(name, fn));
  // A gesture on the skin while the element plays makes the graph that could not be made before.
  const gesture = () => { if (!element.paused) startAudio(); };
  for (const { el } of core.windows) el.addEventListener("pointerdown", gesture);
  fromMedia();
  state.playing = element.paused ? (element.currentTime > 0 && !element.ended ? "pause" : "stop") : "play";
  checkPath();
  apply();
  core.render();
  return () => {
    for (const [name, handler] of handlers) element.removeEventListener(name, handler);
    for (const { el } of core.windows) el.removeEventListener("pointerdown", gesture);
    for (const fn of off) fn();
    standIns.get(element)?.stop();
    standIns.delete(element);
    state.audio = null;
  };
}
