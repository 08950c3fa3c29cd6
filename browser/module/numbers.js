// ---- Arithmetic of the frame rules and thumb offsets (integers, round = half up) ----------------

const bands = 10;
const roundDiv = (a, b) => Math.floor((2 * a + b) / (2 * b));
const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const volumeFrame = (v) => Math.max(0, roundDiv(28 * v, 100) - 1);
const balanceFrame = (b) => Math.floor((27 * Math.abs(b)) / 100);
const eqFrame = (e) => roundDiv(27 * e, 100);
const third = (t, range) => ["left", "mid", "right"][roundDiv(2 * t, range)];  // i = round(2 * t / range)
const decibels = (e) => ((e - 50) / 50) * 12;  // slider value 0..100 -> -12..+12 dB

// Band values -> the curve's row (0 at the top .. rows - 1) in each of its columns: the bands at
// equal steps from the first column to the last, a natural cubic spline between them.
function curveRows(values, columns, rows) {
  const graphRows = rows - 1;
  const h = (columns - 1) / (values.length - 1);
  const y = values.map((e) => roundDiv(graphRows * (100 - e), 100));
  const n = y.length;
  // Second derivatives m (m[0] = m[n-1] = 0) by the tridiagonal system of equal steps.
  const m = Array(n).fill(0);
  const c = Array(n).fill(0);
  const d = Array(n).fill(0);
  for (let i = 1; i < n - 1; ++i) {
    const rhs = (6 / (h * h)) * (y[i + 1] - 2 * y[i] + y[i - 1]);
    const denom = 4 - (i > 1 ? c[i - 1] : 0);
    c[i] = 1 / denom;
    d[i] = (rhs - (i > 1 ? d[i - 1] : 0)) / denom;
  }
  for (let i = n - 2; i >= 1; --i) m[i] = d[i] - c[i] * m[i + 1];
  const out = [];
  for (let x = 0; x < columns; ++x) {
    const i = Math.min(n - 2, Math.floor(x / h));
    const a = (h * (i + 1) - x) / h;
    const b = (x - h * i) / h;
    const v = a * y[i] + b * y[i + 1] + ((a ** 3 - a) * m[i] + (b ** 3 - b) * m[i + 1]) * (h * h) / 6;
    out.push(clamp(Math.floor(v + 0.5), 0, graphRows));
  }
  return out;
}
