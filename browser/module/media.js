// ---- A media element attached to a skin ---------------------------------------------------------

// The skin follows the element (play, pause, the end, the time, the duration, the file's name) and
// its buttons and sliders drive it. core: the mount's state, render, on (the skin's), seeking
// (whether a seek thumb is held). Returns the function that detaches it.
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
  const startAudio = () => {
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
    timeupdate: () => {}, durationchange: () => {}, loadedmetadata: () => {}, seeked: () => {}, emptied: () => {},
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
  fromMedia();
  state.playing = element.paused ? (element.currentTime > 0 && !element.ended ? "pause" : "stop") : "play";
  if (graphs.has(element)) apply();
  else element.volume = state.volume / 100;
  core.render();
  return () => {
    for (const [name, handler] of handlers) element.removeEventListener(name, handler);
    for (const fn of off) fn();
  };
}
