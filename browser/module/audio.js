// ---- The audio of an attached element -----------------------------------------------------------

// Whether the page may read an element's sound, which Web Audio needs: a browser feeds the graph
// silence from a sound of another origin fetched without CORS, and from a file (each its own
// origin). Same origin, blob: and data: -> "graph"; another origin asked for with CORS (the
// crossorigin attribute: the load fails unless the server allows it) -> "graph"; anything else
// plays through the element itself -> "element". [path, why (for the page)], or null while the
// element has no source.
function soundPath(media) {
  const src = media.currentSrc || media.src;
  if (!src) return null;
  let url;
  try {
    url = new URL(src, document.baseURI);
  } catch {
    return ["graph", null];
  }
  if (url.protocol === "blob:" || url.protocol === "data:") return ["graph", null];
  if (url.protocol === "file:") {
    return ["element", "the sound is a file, which a browser treats as an origin of its own: the page may not read it"];
  }
  if (url.origin === location.origin || media.crossOrigin !== null) return ["graph", null];
  return ["element", `the sound comes from another origin (${url.origin}) and the element does not ask for CORS `
    + "(no crossorigin attribute): the page may not read it"];
}

// An element routed through a graph is never heard by itself again, and a graph is fed silence
// from a sound the page may not read: a second element, never routed, plays that sound in step
// with it. The page's element keeps driving everything; this one only follows.
function standInFor(element) {
  const twin = document.createElement("audio");
  twin.preload = "auto";
  twin.src = element.currentSrc;
  const follow = () => {
    twin.playbackRate = element.playbackRate;
    twin.muted = element.muted;
    if (Math.abs(twin.currentTime - element.currentTime) > 0.25) twin.currentTime = element.currentTime;
    if (element.paused || element.ended) twin.pause();
    else if (twin.paused) twin.play().catch(() => {});
  };
  const events = ["play", "playing", "pause", "seeked", "ratechange", "timeupdate", "volumechange", "ended"];
  for (const name of events) element.addEventListener(name, follow);
  follow();
  return {
    twin,
    source: element.currentSrc,
    stop() {
      for (const name of events) element.removeEventListener(name, follow);
      twin.pause();
      twin.removeAttribute("src");
      twin.load();
    },
  };
}

const bandHertz = [60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000];
// A media element feeds one audio graph for its whole life (the browser allows one source node).
const graphs = new WeakMap();
// The stand-in of an element, while it has one.
const standIns = new WeakMap();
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

// The equalizer, balance and volume of the state on the sound of a media element: through its
// graph once it has one, else only the element's own volume (and its stand-in's).
function applyAudio(media, state) {
  const graph = graphs.get(media);
  const standIn = standIns.get(media);
  if (standIn) standIn.twin.volume = state.volume / 100;
  if (!graph) {
    media.volume = state.volume / 100;
    return;
  }
  graph.preamp.gain.value = state.eqOn ? 10 ** (decibels(state.preamp) / 20) : 1;
  graph.filters.forEach((f, i) => { f.gain.value = state.eqOn ? decibels(state.bands[i]) : 0; });
  graph.balance.pan.value = state.balance / 100;
  graph.volume.gain.value = state.volume / 100;
}
