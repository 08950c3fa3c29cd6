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

// How each view draws, in its canvas's pixels. In double size the expanded view drops its
// 2-px push down (taller bars, two more colours, the trace 2 rows higher) on the same 76 x 16
// canvas, and the collapsed view is drawn at screen resolution on a canvas of 152 x 10.
const visViews = {
  expanded: {
    width: 76, height: 16, dots: true, points: 75, bars: 19, cap: 15, push: 2,
    barColour: (row) => row, peakRow: (p) => 17 - p, peakShown: (p) => p > 0,
    scopeColumns: 75, scope: (v) => { const y = clamp(Math.round(v / 8) - 9, 0, 15); return [y + 2, scopeColours[y]]; },
  },
  expandedDouble: {
    width: 76, height: 16, dots: true, points: 75, bars: 19, cap: 15, push: 0,
    barColour: (row) => row + 2, peakRow: (p) => 15 - p, peakShown: (p) => p > 0,
    scopeColumns: 75, scope: (v) => { const y = clamp(Math.round(v / 8) - 9, 0, 15); return [y, scopeColours[y]]; },
  },
  collapsed: {
    width: 38, height: 5, dots: false, points: 40, bars: 10, cap: 5, push: 0, lastBarWidth: 1,
    barColour: (row) => [4, 8, 11, 14, 17][row], peakRow: (p) => 4 - p, peakShown: (p) => p < 5,
    scopeColumns: 38, scope: (v) => [clamp(Math.round(((Math.round(v / 8) - 14 + 11) * 5) / 16) - 2, 0, 4), 18],
  },
  collapsedDouble: {
    width: 76, height: 10, dots: false, points: 75, bars: 19, cap: 10, push: 0,
    barColour: (row) => [4, 5, 7, 8, 10, 11, 13, 14, 16, 17][row], peakRow: (p) => 9 - p, peakShown: (p) => p < 10,
    scopeColumns: 75, scope: (v) => [clamp(Math.round(((Math.round(v / 8) - 12 + 11) * 10) / 16) - 5, 0, 9), 18],
  },
};

function drawVisualizer(g, view, mode, bytes, colours, bars) {
  const { width, height } = view;
  g.clearRect(0, 0, g.canvas.width, g.canvas.height);
  if (mode === "off") return;
  const fill = (colour, x, y, w = 1, h = 1) => { g.fillStyle = colours[colour]; g.fillRect(x, y, w, h); };
  fill(0, 0, 0, width, height);
  if (view.dots) for (let y = 1; y < height; y += 2) for (let x = 0; x < width - 1; x += 2) fill(1, x, y);
  if (mode === "spectrum") {
    const points = spectrumPoints(magnitudes(bytes), view.points);
    const levels = Array.from({ length: view.bars }, (_, k) => {
      let sum = 0;
      for (let i = 4 * k; i < 4 * k + 4; ++i) sum += points[i] ?? 0;
      return Math.min(view.cap, Math.trunc(sum / 4));
    });
    updateBars(bars, levels);
    for (let k = 0; k < view.bars; ++k) {
      const x = 4 * k;
      const w = k === view.bars - 1 && view.lastBarWidth ? view.lastBarWidth : 3;
      const barHeight = Math.round(bars.shown[k]) - view.push;
      for (let row = height - Math.max(0, barHeight); row < height; ++row) fill(view.barColour(row), x, row, w);
      const p = Math.trunc(bars.peak[k]);
      if (view.peakShown(p)) fill(23, x, view.peakRow(p), w);
    }
  } else {
    let previous = null;
    for (let j = 0; j < view.scopeColumns; ++j) {
      const [row, colour] = view.scope(bytes[7 * j]);
      const from = previous === null ? row : row < previous ? row : row > previous ? previous + 1 : row;
      const to = previous === null ? row : row < previous ? previous : row;
      fill(colour, j, from, 1, to - from + 1);
      previous = row;
    }
  }
}
