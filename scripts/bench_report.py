#!/usr/bin/env python3
"""Reports for scripts/bench.sh, as Markdown on standard output.

  bench_report.py ratios ENCODE_JSON BMP_JSON [DEFAULT_HEAP_JSON]
      Medians of the Google Benchmark runs (their JSON output) and the ratios between ours and the
      references, each beside its target. The third file, the 2048 x 2048 encoder cases under the
      C library's default heap, adds a second ratio table when it can be read.
  bench_report.py batch HYPERFINE_JSON SKINS
      Skins converted per second by one batch run of SKINS skins, from hyperfine's JSON.
"""
import json
import sys


def medians(*paths):
    found = {}
    for path in paths:
        runs = json.load(open(path))["benchmarks"]
        found.update({r["run_name"]: r for r in runs if r.get("aggregate_name") == "median"})
    return found


def ms(run, field):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
    return run[field] * scale


def ratio_rows(m, pairs):
    for label, a, b, limit in pairs:
        if a in m and b in m:
            cpu = ms(m[a], "cpu_time") / ms(m[b], "cpu_time")
            real = ms(m[a], "real_time") / ms(m[b], "real_time")
            verdict = "met" if cpu <= limit else "missed"
            print(f"| {label} | {ms(m[a], 'cpu_time'):.2f} | {ms(m[b], 'cpu_time'):.2f} | {cpu:.3f} | {real:.3f} | <= {limit:.2f} | {verdict} |")


def table(m):
    print("| benchmark | real ms | CPU ms | MB/s (raw) | compressed bytes |")
    print("|---|---:|---:|---:|---:|")
    for name, r in sorted(m.items()):
        rate = r.get("bytes_per_second")
        size = r.get("compressed")
        print(f"| {name} | {ms(r, 'real_time'):.3f} | {ms(r, 'cpu_time'):.3f} | "
              f"{'' if rate is None else f'{rate / 1e6:.1f}'} | {'' if size is None else f'{size:.0f}'} |")


def ratios(m):
    pairs = []
    for kind in ("flat", "gradient", "noisy"):
        pairs.append((f"ours / zlib alone, {kind} 2048", f"Encode/ours/{kind}/2048", f"Encode/zlib_alone/{kind}/2048", 1.10))
    for size in (256, 2048):
        for kind in ("flat", "gradient", "noisy"):
            pairs.append((f"ours / libpng, {kind} {size}", f"Encode/ours/{kind}/{size}", f"Encode/libpng/{kind}/{size}", 1.00))
    pairs.append(("LoadBitmap32 / plain read, 24-bit 4096²", "BmpRead/LoadBitmap32/24bit", "BmpRead/plain_read/24bit", 2.0))
    pairs.append(("(info) ours / zlib alone, flat 256", "Encode/ours/flat/256", "Encode/zlib_alone/flat/256", 1.10))
    pairs.append(("(info) ours / zlib alone, gradient 256", "Encode/ours/gradient/256", "Encode/zlib_alone/gradient/256", 1.10))
    pairs.append(("(info) ours / zlib alone, noisy 256", "Encode/ours/noisy/256", "Encode/zlib_alone/noisy/256", 1.10))
    pairs.append(("(info) DecodeBmp / plain read, 24-bit", "BmpRead/DecodeBmp/24bit", "BmpRead/plain_read/24bit", 2.0))
    pairs.append(("(info) LoadBitmap32 / plain read, RLE8", "BmpRead/LoadBitmap32/rle8", "BmpRead/plain_read/rle8", 2.0))
    print("| ratio | ours CPU ms | reference CPU ms | CPU ratio | real-time ratio | target | |")
    print("|---|---:|---:|---:|---:|---:|---|")
    ratio_rows(m, pairs)
    parts = ("BmpRead/new_bitmap_touch/4096x4096", "BmpRead/plain_read/24bit")
    if all(p in m for p in parts):
        bound = 1 + ms(m[parts[0]], "cpu_time") / ms(m[parts[1]], "cpu_time")
        print(f"\nLower bound of LoadBitmap32 / plain read for any loader that reads the bytes and fills a new "
              f"4096 x 4096 bitmap (1 + new bitmap touch / plain read): {bound:.3f}")


def report_ratios(encode_json, bmp_json, default_heap_json=None):
    main = medians(encode_json, bmp_json)
    print("### Medians, program heap setting\n")
    table(main)
    print("\n### Ratios, program heap setting (CPU time decides; real time shown beside it)\n")
    ratios(main)
    if default_heap_json is None:
        return
    try:
        default = medians(default_heap_json)
    except (OSError, ValueError):
        return
    print("\n### Ratios, C library default heap\n")
    ratios(default)


def report_batch(hyperfine_json, skins):
    r = json.load(open(hyperfine_json))["results"][0]
    print(f"skins per second: {skins / r['median']:.1f} (median of {len(r['times'])} batches: {r['median']:.2f} s)")


def main(argv):
    if len(argv) in (3, 4) and argv[0] == "ratios":
        report_ratios(*argv[1:])
    elif len(argv) == 3 and argv[0] == "batch":
        report_batch(argv[1], int(argv[2]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
