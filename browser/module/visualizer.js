// ---- The visualizer -----------------------------------------------------------------------------

// Spectrum: 1024 samples, Hann window, magnitudes of a 1024-point transform, tilted up towards
// the high bins, sampled at points that blend a logarithmic and a linear scale.
const fftSize = 1024;
const tilt = [[0, 0.024], [10, 0.09], [50, 0.29], [100, 0.45], [300, 0.8], [511, 1]];
function tiltAt(i) {
  for (let k = 1; k < tilt.length; ++k) {
    const [x1, y1] = tilt[k];
    const [x0, y0] = tilt[k - 1];
    if (i <= x1) return y0 + ((y1 - y0) * (i - x0)) / (x1 - x0);
  }
  return 1;
}
const tilts = Float32Array.from({ length: fftSize / 2 }, (_, i) => tiltAt(i));
const hann = Float32Array.from({ length: fftSize }, (_, i) => 0.5 - 0.5 * Math.cos((2 * Math.PI * i) / (fftSize - 1)));

function magnitudes(bytes) {
  const re = new Float32Array(fftSize);
  const im = new Float32Array(fftSize);
  for (let i = 0; i < fftSize; ++i) re[i] = ((bytes[i] - 128) / 24) * hann[i];
  // In-place radix-2 transform.
  for (let i = 1, j = 0; i < fftSize; ++i) {
    let bit = fftSize >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) { [re[i], re[j]] = [re[j], re[i]]; [im[i], im[j]] = [im[j], im[i]]; }
  }
  for (let len = 2; len <= fftSize; len <<= 1) {
    const angle = (-2 * Math.PI) / len;
    for (let i = 0; i < fftSize; i += len) {
      for (let k = 0; k < len / 2; ++k) {
        const wr = Math.cos(angle * k);
        const wi = Math.sin(angle * k);
        const a = i + k;
        const b = a + len / 2;
        const tr = re[b] * wr - im[b] * wi;
        const ti = re[b] * wi + im[b] * wr;
        re[b] = re[a] - tr; im[b] = im[a] - ti;
        re[a] += tr; im[a] += ti;
      }
    }
  }
  const out = new Float32Array(fftSize / 2);
  for (let i = 0; i < out.length; ++i) out[i] = Math.hypot(re[i], im[i]) * tilts[i];
  return out;
}
function spectrumPoints(mags, count) {
  const last = count - 1;
  return Array.from({ length: count }, (_, x) => {
    const index = Math.min(511, 0.09 * ((x / last) * 511) + 0.91 * 512 ** (x / last));
    const i = Math.floor(index);
    const next = Math.min(511, i + 1);
    return mags[i] + (mags[next] - mags[i]) * (index - i);
  });
}

// Bars with their fall-off and peaks; one of these per view (expanded, collapsed).
function barState(count) {
  return { shown: new Float32Array(count), peak: new Float32Array(count), speed: new Float32Array(count).fill(3 / 256) };
}
function updateBars(bars, levels) {
  levels.forEach((level, k) => {
    bars.shown[k] = Math.max(bars.shown[k] - 0.75, level);
    if (bars.shown[k] >= bars.peak[k]) {
      bars.peak[k] = bars.shown[k];
      bars.speed[k] = 3 / 256;
    } else {
      bars.peak[k] = Math.max(0, bars.peak[k] - Math.round(bars.speed[k] * 256) / 256);
      bars.speed[k] *= 1.1;
    }
  });
}
const scopeColours = [21, 21, 20, 20, 19, 19, 18, 18, 19, 19, 20, 20, 21, 21, 22, 22];

function drawVisualizer(g, view, mode, bytes, colours, bars) {
  const expanded = view === "expanded";
  const width = expanded ? 76 : 38;
  const height = expanded ? 16 : 5;
  g.clearRect(0, 0, 76, height);
  if (mode === "off") return;
  const fill = (colour, x, y, w = 1, h = 1) => { g.fillStyle = colours[colour]; g.fillRect(x, y, w, h); };
  fill(0, 0, 0, width, height);
  if (expanded) for (let y = 1; y < 16; y += 2) for (let x = 0; x < 75; x += 2) fill(1, x, y);
  if (mode === "spectrum") {
    const count = expanded ? 19 : 10;
    const cap = expanded ? 15 : 5;
    const points = spectrumPoints(magnitudes(bytes), expanded ? 75 : 40);
    const levels = Array.from({ length: count }, (_, k) => {
      let sum = 0;
      for (let i = 4 * k; i < 4 * k + 4; ++i) sum += points[i] ?? 0;
      return Math.min(cap, Math.trunc(sum / 4));
    });
    updateBars(bars, levels);
    const miniColours = [4, 8, 11, 14, 17];
    for (let k = 0; k < count; ++k) {
      const x = 4 * k;
      const w = !expanded && k === 9 ? 1 : 3;
      const barHeight = Math.round(bars.shown[k]) - (expanded ? 2 : 0);
      for (let row = height - Math.max(0, barHeight); row < height; ++row) fill(expanded ? row : miniColours[row], x, row, w);
      const p = Math.trunc(bars.peak[k]);
      const peakRow = expanded ? 17 - p : 4 - p;
      if ((expanded && p > 0) || (!expanded && p < 5)) fill(23, x, peakRow, w);
    }
  } else {
    let previous = null;
    for (let j = 0; j < (expanded ? 75 : 38); ++j) {
      const v = bytes[7 * j];
      let row;
      let colour = 18;
      if (expanded) {
        const y = clamp(Math.round(v / 8) - 9, 0, 15);
        colour = scopeColours[y];
        row = y + 2;
      } else {
        row = clamp(Math.round(((Math.round(v / 8) - 14 + 11) * 5) / 16) - 2, 0, 4);
      }
      const from = previous === null ? row : row < previous ? row : row > previous ? previous + 1 : row;
      const to = previous === null ? row : row < previous ? previous : row;
      fill(colour, j, from, 1, to - from + 1);
      previous = row;
    }
  }
}
