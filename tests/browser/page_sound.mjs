// A WAV file made in the page: 16-bit stereo at 44.1 kHz, a tone that changes pitch every quarter
// second (so that the picture changes), `seconds` long.
export const makeSound = `
function makeSound(seconds) {
  const rate = 44100, frames = Math.round(rate * seconds);
  const d = new DataView(new ArrayBuffer(44 + frames * 4));
  const text = (at, s) => [...s].forEach((c, i) => d.setUint8(at + i, c.charCodeAt(0)));
  text(0, "RIFF"); d.setUint32(4, 36 + frames * 4, true); text(8, "WAVEfmt "); d.setUint32(16, 16, true);
  d.setUint16(20, 1, true); d.setUint16(22, 2, true); d.setUint32(24, rate, true); d.setUint32(28, rate * 4, true);
  d.setUint16(32, 4, true); d.setUint16(34, 16, true); text(36, "data"); d.setUint32(40, frames * 4, true);
  for (let i = 0; i < frames; ++i) {
    const hz = [220, 880, 3520, 440][Math.floor(i / (rate / 4)) % 4];
    const v = Math.round(Math.sin((2 * Math.PI * hz * i) / rate) * 24000);
    d.setInt16(44 + i * 4, v, true);
    d.setInt16(46 + i * 4, v, true);
  }
  return URL.createObjectURL(new Blob([d], { type: "audio/wav" }));
}`;
