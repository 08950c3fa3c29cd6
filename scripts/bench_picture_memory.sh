#!/usr/bin/env bash
# Measures what keeping encoded pictures (--picture-memory) saves and costs: makes two collections
# with scripts/make_collection.py, one whose skins share no sheet and one where 15 % of the sheets
# are carried over from one of the 50 skins before, converts each with --picture-memory 0 and with
# the default in alternating rounds at -j 1, and prints the median and least CPU time (user +
# system), the peak memory and the share of PNG files whose bytes repeat a file written before.
#
#   scripts/bench_picture_memory.sh PATH/TO/skinslice-batch [COUNT [ROUNDS]]     (300 archives, 5 rounds)
#
# Work files go to build/bench/picture-work/ and are removed at the end.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
(($# >= 1)) || { echo "usage: $0 PATH/TO/skinslice-batch [COUNT [ROUNDS]]" >&2; exit 2; }
batch=$(realpath "$1")
count=${2:-300}
rounds=${3:-5}
work=$root/build/bench/picture-work
bash "$root/scripts/install-deps.sh" time:/usr/bin/time python3:python3
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

python3 "$root/scripts/make_collection.py" "$root/examples/sample-skin" "$work/no-sharing" "$count"
python3 "$root/scripts/make_collection.py" "$root/examples/sample-skin" "$work/carried" "$count" --carry-over 0.15

for collection in no-sharing carried; do
  echo "== $count archives, $collection ($(uptime | sed 's/.*load/load/'))"
  for round in $(seq "$rounds"); do
    for memory in 0 64; do
      rm -rf "$work/out"
      /usr/bin/time -f "$memory %U %S %M" -o "$work/time" "$batch" -q -j 1 --picture-memory "$memory" \
        -o "$work/out" "$work/$collection"
      cat "$work/time"
    done
  done | python3 -c '
import collections, statistics, sys
cpu, peak = collections.defaultdict(list), {}
for line in sys.stdin:
    memory, user, system, rss = line.split()
    cpu[memory].append(float(user) + float(system))
    peak[memory] = max(peak.get(memory, 0), int(rss) // 1024)
for memory in ("0", "64"):
    runs = " ".join("%.2f" % c for c in cpu[memory])
    print("--picture-memory %-2s  CPU median %.2f s, least %.2f s (%s), peak %d MiB"
          % (memory, statistics.median(cpu[memory]), min(cpu[memory]), runs, peak[memory]))
'
  # The output is the same either way; count the repeats in the last one.
  python3 - "$work/out" <<'PY'
import hashlib, os, sys
out = sys.argv[1]
owner, files, repeats, across = {}, 0, 0, 0
for skin in sorted(os.listdir(out)):
    for sub in ("web", "classic"):
        folder = os.path.join(out, skin, sub)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if not name.endswith(".png"):
                continue
            with open(os.path.join(folder, name), "rb") as f:
                digest = hashlib.sha256(f.read()).digest()
            files += 1
            if digest in owner:
                repeats += 1
                across += owner[digest] != skin
            else:
                owner[digest] = skin
print("PNG files %d, repeating one written before %d (%.1f %%), of another skin %d (%.1f %%)"
      % (files, repeats, 100 * repeats / files, across, 100 * across / files))
PY
done
