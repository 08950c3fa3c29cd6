// The little player: makes a few short tunes (Web Audio, rendered offline into WAV files), lists
// them, mounts a converted skin with mountSkin and plays the tunes one after another through an
// <audio> element the skin is attached to. Only the module's public API is used.
"use strict";

const sampleRate = 44100;

// Each tune: a name and its notes as [semitones from A4, beats]; null is a rest.
const tunes = [
  { name: "Morning Scale", tempo: 150, notes: [[-9, 1], [-7, 1], [-5, 1], [-4, 1], [-2, 1], [0, 1], [2, 1], [3, 2], [null, 1], [3, 1], [0, 1], [-5, 2]] },
  { name: "Three Steps Down", tempo: 120, notes: [[7, 1], [5, 1], [3, 2], [7, 1], [5, 1], [3, 2], [3, 0.5], [3, 0.5], [5, 0.5], [5, 0.5], [7, 2]] },
  { name: "Little Waltz", tempo: 180, notes: [[0, 1], [4, 1], [7, 1], [5, 2], [4, 1], [2, 1], [5, 1], [9, 1], [7, 3], [0, 3]] },
];

// Renders a tune into an AudioBuffer: a triangle wave per note with a short attack and decay.
async function renderTune({ tempo, notes }) {
  const beat = 60 / tempo;
  const seconds = notes.reduce((sum, [, beats]) => sum + beats * beat, 0) + 0.5;
  const context = new OfflineAudioContext(2, Math.ceil(seconds * sampleRate), sampleRate);
  let at = 0;
  for (const [semitones, beats] of notes) {
    const length = beats * beat;
    if (semitones !== null) {
      const oscillator = context.createOscillator();
      oscillator.type = "triangle";
      oscillator.frequency.value = 440 * 2 ** (semitones / 12);
      const envelope = context.createGain();
      envelope.gain.setValueAtTime(0, at);
      envelope.gain.linearRampToValueAtTime(0.4, at + 0.01);
      envelope.gain.exponentialRampToValueAtTime(0.001, at + length * 0.95);
      oscillator.connect(envelope).connect(context.destination);
      oscillator.start(at);
      oscillator.stop(at + length);
    }
    at += length;
  }
  return context.startRendering();
}

// An AudioBuffer as a 16-bit PCM WAV file.
function wavBlob(buffer) {
  const channels = buffer.numberOfChannels;
  const frames = buffer.length;
  const view = new DataView(new ArrayBuffer(44 + frames * channels * 2));
  const text = (at, s) => [...s].forEach((c, i) => view.setUint8(at + i, c.charCodeAt(0)));
  text(0, "RIFF");
  view.setUint32(4, 36 + frames * channels * 2, true);
  text(8, "WAVEfmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, channels, true);
  view.setUint32(24, buffer.sampleRate, true);
  view.setUint32(28, buffer.sampleRate * channels * 2, true);
  view.setUint16(32, channels * 2, true);
  view.setUint16(34, 16, true);
  text(36, "data");
  view.setUint32(40, frames * channels * 2, true);
  const data = Array.from({ length: channels }, (_, c) => buffer.getChannelData(c));
  for (let i = 0; i < frames; ++i) {
    for (let c = 0; c < channels; ++c) {
      const v = Math.max(-1, Math.min(1, data[c][i]));
      view.setInt16(44 + (i * channels + c) * 2, Math.round(v * 32767), true);
    }
  }
  return new Blob([view], { type: "audio/wav" });
}

async function main() {
  const audio = document.querySelector("audio");
  const list = document.querySelector("#tunes");
  const status = document.querySelector("#status");
  const skinName = new URLSearchParams(location.search).get("skin") ?? "sample-skin";

  for (const tune of tunes) tune.url = URL.createObjectURL(wavBlob(await renderTune(tune)));

  const skin = await SkinWindows.mountSkin(document.querySelector("#player"), `${encodeURIComponent(skinName)}/classic/`);
  skin.attach(audio);

  let current = 0;
  // Loads tune i (wrapping around), shows it in the list and the skin, and plays it when asked.
  function load(i, play) {
    current = (i + tunes.length) % tunes.length;
    audio.src = tunes[current].url;
    skin.set({ title: tunes[current].name, track: current, kbps: (sampleRate * 2 * 16) / 1000, khz: sampleRate / 1000, channels: 2 });
    list.querySelectorAll("li").forEach((li, k) => li.toggleAttribute("aria-current", k === current));
    if (play) audio.play().catch(() => {});
  }
  const step = (by) => {
    const { shuffle } = skin.state;
    load(shuffle ? current + 1 + Math.floor(Math.random() * (tunes.length - 1)) : current + by, !audio.paused);
  };

  tunes.forEach((tune, i) => {
    const item = document.createElement("li");
    const button = document.createElement("button");
    button.textContent = tune.name;
    button.addEventListener("click", () => load(i, true));
    item.append(button);
    list.append(item);
  });

  skin.on("next", () => step(1));
  skin.on("previous", () => step(-1));
  // One after another; after the last, from the first again only with repeat on.
  audio.addEventListener("ended", () => {
    if (current + 1 < tunes.length || skin.state.repeat || skin.state.shuffle) {
      load(skin.state.shuffle ? current + 1 + Math.floor(Math.random() * (tunes.length - 1)) : current + 1, true);
    }
  });
  load(0, false);
  status.textContent = `${tunes.length} tunes; press play on the skin's main window.`;
  window.littlePlayer = { skin, tunes, audio };
}

main().catch((error) => {
  document.querySelector("#status").textContent = `The player could not start: ${error.message}`;
});
