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

// The equalizer, balance and volume of the state on the sound of a media element: through its
// graph once it has one, else only the element's own volume.
function applyAudio(media, state) {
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
