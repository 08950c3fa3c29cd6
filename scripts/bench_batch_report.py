#!/usr/bin/env python3
"""Report for scripts/bench_batch.sh, as Markdown on standard output.

    bench_batch_report.py RESULTS_FOLDER SKINS PROFILE_SKINS

Reads the rounds (round-*.json, hyperfine with one run of every contender), the scaling rounds
(scaling-*.json, -j 1 and -j 2 only), memory.tsv, memory-not-skins.tsv and the callgrind files
the script left in RESULTS_FOLDER. Times are medians over the rounds with their
range; a ratio is shown as the median of the per-round ratios (with its range) and as the ratio of
the medians, in real time and in CPU time (user + system).
"""
import glob
import json
import os
import re
import statistics
import sys

TARGETS = [
    # label, numerator, denominator, bound, "<=" or ">="
    ("archive / unpacked folder, batch -j 1", "batch-archives-j1", "batch-folders-j1", 1.10, "<="),
    ("archive (batch -j 1) / unpacked (skinslice per folder)", "batch-archives-j1", "skinslice-loop", 1.10, "<="),
    ("throughput -j 2 / -j 1 (archives)", "batch-archives-j1", "batch-archives-j2", 1.80, ">="),
    ("unzip loop / batch -j 2 (default on this machine)", "unzip-loop", "batch-archives-j2", 2.00, ">="),
    ("unzip loop / batch -j 1", "unzip-loop", "batch-archives-j1", 2.00, ">="),
    ("with classic/ / without (batch -j 1, archives)", "batch-archives-j1-classic", "batch-archives-j1", 2.00, "<="),
]


def load_rounds(folder, prefix="round"):
    rounds = []
    for path in sorted(glob.glob(os.path.join(folder, prefix + "-*.json")), key=lambda p: int(re.findall(r"\d+", p)[-1])):
        runs = {}
        for result in json.load(open(path))["results"]:
            runs[result["command"]] = {"real": result["times"][0], "cpu": result["user"] + result["system"]}
        rounds.append(runs)
    return rounds


def spread(values, digits):
    return f"{min(values):.{digits}f}–{max(values):.{digits}f}"


def times_table(rounds, skins):
    names = [n for n in ("batch-archives-j1", "batch-folders-j1", "skinslice-loop", "unzip-loop", "batch-archives-j2",
                         "batch-archives-j1-classic")
             if all(n in r for r in rounds)]
    print(f"| contender ({skins:,} skins, {len(rounds)} rounds) | real s, median | range | CPU s (user+sys), median |"
          " ms per skin (real) | skins per second | skins per hour |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for name in names:
        real = [r[name]["real"] for r in rounds]
        cpu = [r[name]["cpu"] for r in rounds]
        rate = skins / statistics.median(real)
        print(f"| {name} | {statistics.median(real):.2f} | {spread(real, 2)} | {statistics.median(cpu):.2f} | "
              f"{1000 * statistics.median(real) / skins:.2f} | {rate:.1f} | {3600 * rate:,.0f} |")


def ratio_table(rounds, targets=TARGETS):
    print("| ratio | per round, median | range | of the medians | CPU time, median per round | target | |")
    print("|---|---:|---:|---:|---:|---:|---|")
    for label, a, b, bound, sense in targets:
        if not all(a in r and b in r for r in rounds):
            continue
        real = [r[a]["real"] / r[b]["real"] for r in rounds]
        cpu = [r[a]["cpu"] / r[b]["cpu"] for r in rounds]
        of_medians = statistics.median(r[a]["real"] for r in rounds) / statistics.median(r[b]["real"] for r in rounds)
        value = statistics.median(real)
        met = value <= bound if sense == "<=" else value >= bound
        print(f"| {label} | {value:.3f} | {spread(real, 3)} | {of_medians:.3f} | {statistics.median(cpu):.3f} | "
              f"{sense} {bound:.2f} | {'met' if met else '**missed**'} |")


def seconds(elapsed):
    value = 0.0
    for part in elapsed.split(":"):
        value = value * 60 + float(part)
    return value


def memory_table(folder):
    path = os.path.join(folder, "memory.tsv")
    if not os.path.exists(path):
        return
    rows = {}
    for line in open(path):
        skins, jobs, _attempt, kb, elapsed = line.rstrip("\n").split("\t")
        rows.setdefault((int(skins), int(jobs)), []).append((int(kb), seconds(elapsed)))
    print("| archives | -j | peak RSS KiB (each run) | real s (each run) | skins per second, best run |")
    print("|---:|---:|---:|---:|---:|")
    for (skins, jobs), runs in sorted(rows.items(), key=lambda item: (item[0][1], item[0][0])):
        print(f"| {skins:,} | {jobs} | {', '.join(f'{kb:,}' for kb, _ in runs)} | "
              f"{', '.join(f'{s:.1f}' for _, s in runs)} | {skins / min(s for _, s in runs):.1f} |")


def not_skins_table(folder):
    path = os.path.join(folder, "memory-not-skins.tsv")
    if not os.path.exists(path):
        return
    rows = [tuple(int(v) for v in line.split()) for line in open(path) if line.strip()]
    print("| archives holding no skin, -j 1 | peak RSS KiB | more than the first, per archive |")
    print("|---:|---:|---:|")
    for skins, kb in rows:
        extra = "" if skins == rows[0][0] else f"{1024 * (kb - rows[0][1]) / (skins - rows[0][0]):.0f} B"
        print(f"| {skins:,} | {kb:,} | {extra} |")


def callgrind_total(path):
    for line in open(path):
        if line.startswith(("summary:", "totals:")):
            return int(line.split()[1])
    raise ValueError(f"no total in {path}")


def callgrind_table(folder, skins):
    paths = {kind: os.path.join(folder, f"callgrind-{kind}.out") for kind in ("archives", "unpacked")}
    if not all(os.path.exists(p) for p in paths.values()):
        return
    totals = {kind: callgrind_total(p) for kind, p in paths.items()}
    print("| batch -j 1 | instructions | per skin | |")
    print("|---|---:|---:|---:|")
    for kind in ("archives", "unpacked"):
        print(f"| {skins} skins from {kind} | {totals[kind]:,} | {totals[kind] / skins / 1e6:.2f} M | |")
    ratio = totals["archives"] / totals["unpacked"]
    print(f"| archives / unpacked | | | {ratio:.3f} |")


def main():
    folder, skins, profile_skins = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rounds = load_rounds(folder)
    if rounds:
        print("### Times\n")
        times_table(rounds, skins)
        print("\n### Ratios against the targets\n")
        ratio_table(rounds)
    scaling = load_rounds(folder, "scaling")
    if scaling:
        print(f"\n### Scaling: {len(scaling)} rounds of -j 1 and -j 2 alone\n")
        times_table(scaling, skins)
        print()
        ratio_table(scaling, [t for t in TARGETS if t[1:3] == ("batch-archives-j1", "batch-archives-j2")])
    sizes = os.path.join(folder, "classic-sizes.tsv")
    if os.path.exists(sizes):
        print("\n### Classic sheets: our PNGs against 24-bit PNGs (level 9, best filter per row)\n")
        rows = [line.rstrip("\n").split("\t") for line in open(sizes)]
        print("| " + " | ".join(rows[0]) + " |")
        print("|---|" + "---:|" * (len(rows[0]) - 1))
        for row in rows[1:]:
            print("| " + " | ".join(row) + " |")
    print("\n### Peak memory\n")
    memory_table(folder)
    print()
    not_skins_table(folder)
    print("\n### Instructions (callgrind)\n")
    callgrind_table(folder, profile_skins)


if __name__ == "__main__":
    main()
