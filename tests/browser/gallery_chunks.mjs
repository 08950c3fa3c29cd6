// Made-up gallery data in the chunked form skinslice-batch --gallery writes (see
// src/batch/gallery.h), for the browser tests and the measurement that serve more skins than
// run.sh converts: whole records, as report.jsonl has them, split into index and details lines.

// A record's line in assets/gallery-index-N.js: what its card and the filter need.
export function indexLine(r) {
  const warnings = r.warnings ?? [];
  return `S(${JSON.stringify({
    name: r.name, href: r.href, source: r.source, outcome: r.outcome, duplicate_of: r.duplicate_of ?? null,
    reused: r.reused ?? false, error: r.error ?? null, files: r.files, sheets: r.sheets, main_window: r.main_window,
    classic: r.classic, warning_count: warnings.length, warning_codes: [...new Set(warnings.map((w) => w.code))],
  })});\n`;
}

// A record's line in assets/gallery-details-N.js, line being its place in the report.
export function detailsLine(r, line) {
  return `D(${line},${JSON.stringify({ md5: r.md5 ?? null, sha256: r.sha256 ?? null, warnings: r.warnings ?? [] })});\n`;
}

// The files of the data for records, by URL path: chunks of chunkSkins records, each index chunk
// but the last linking the next. `written` of them only, when given: as a batch still running has
// written them, which links the next chunk when it writes that chunk's first record.
export function chunkFiles(records, chunkSkins = 1000, written = records.length) {
  const files = {};
  const chunks = Math.max(1, Math.ceil(records.length / chunkSkins));
  for (let n = 0; n < chunks; ++n) {
    if (n > 0 && n * chunkSkins >= written) break;
    const part = records.slice(n * chunkSkins, Math.min((n + 1) * chunkSkins, written));
    let index = part.map(indexLine).join("");
    if (n + 1 < chunks && (n + 1) * chunkSkins < written) index += `M(${n + 1});\n`;
    files[`/assets/gallery-index-${n}.js`] = index;
    files[`/assets/gallery-details-${n}.js`] = part.map((r, i) => detailsLine(r, n * chunkSkins + i)).join("");
  }
  return files;
}
