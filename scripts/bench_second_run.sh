#!/usr/bin/env bash
# Measures a second run into a filled OUTDIR, for one or more builds of skinslice-batch: makes a
# collection with scripts/make_collection.py (15 % of the sheets carried over), fills an OUTDIR
# with a first run, then in each round runs every build at -j 1 and -j 2 twice: over the
# collection unchanged, and after 1 % of its archives were replaced by other skins (a different
# set each time, so that every such run converts them). Prints the median CPU time (user +
# system) and wall time of each, and what they give for 100,000 archives.
#
#   scripts/bench_second_run.sh BATCH [BATCH...] [-- COUNT [ROUNDS]]     (1,000 archives, 5 rounds)
#
# Work files go to build/bench/second-run-work/ and are removed at the end.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
builds=()
while (($# > 0)) && [[ $1 != -- ]]; do
  builds+=("$(realpath "$1")")
  shift
done
(($# > 0)) && shift
((${#builds[@]} >= 1)) || { echo "usage: $0 BATCH [BATCH...] [-- COUNT [ROUNDS]]" >&2; exit 2; }
count=${1:-1000}
rounds=${2:-5}
changed=$(((count + 99) / 100))
work=$root/build/bench/second-run-work
bash "$root/scripts/install-deps.sh" time:/usr/bin/time python3:python3
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# The collection, and twice as many other skins as are replaced in a run: the names after it.
python3 "$root/scripts/make_collection.py" "$root/examples/sample-skin" "$work/all" $((count + 2 * changed)) \
  --carry-over 0.15 >/dev/null
mkdir -p "$work/collection" "$work/others"
mapfile -t names < <(cd "$work/all" && ls | sort)
for name in "${names[@]:0:count}"; do mv "$work/all/$name" "$work/collection/"; done
for name in "${names[@]:count}"; do mv "$work/all/$name" "$work/others/"; done
mapfile -t others < <(cd "$work/others" && ls | sort)
mapfile -t replaced < <(cd "$work/collection" && ls | sort | awk -v n="$count" -v k="$changed" 'NR % int(n / k) == 1' | head -n "$changed")

"${builds[0]}" -q -j 2 -o "$work/out" "$work/collection"
set=0
replace() {
  for i in "${!replaced[@]}"; do
    cp --remove-destination "$work/others/${others[$((set * changed + i))]}" "$work/collection/${replaced[$i]}"
  done
  set=$((1 - set))
}

echo "== second runs over $count archives, $rounds rounds ($(uptime | sed 's/.*load/load/'))"
for round in $(seq "$rounds"); do
  for kind in unchanged changed; do
    for build in "${!builds[@]}"; do
      for jobs in 1 2; do
        [[ $kind == changed ]] && replace
        /usr/bin/time -f "$kind $build $jobs %U %S %e" -o "$work/time" "${builds[$build]}" -q -j "$jobs" \
          -o "$work/out" "$work/collection" || true
        cat "$work/time"
      done
    done
  done
done | python3 -c '
import collections, statistics, sys
builds = sys.argv[1:]
count = int(builds.pop(0))
runs = collections.defaultdict(list)
for line in sys.stdin:
    kind, build, jobs, user, system, wall = line.split()
    runs[kind, int(build), jobs].append((float(user) + float(system), float(wall)))
print("second run   build" + " " * 36 + "-j  CPU s  wall s  wall for 100,000")
for (kind, build, jobs), times in sorted(runs.items()):
    cpu = statistics.median(t[0] for t in times)
    wall = statistics.median(t[1] for t in times)
    print(f"{kind:<12} {builds[build][-40:]:<40} {jobs:>2} {cpu:6.2f} {wall:7.2f} {wall * 100000 / count:10.0f} s")
' "$count" "${builds[@]}"
# The last run was one after a change: it must have converted the replaced archives again.
reconverted=$(grep -c '"reused":false' "$work/out/report.jsonl" || true)
((reconverted >= changed)) || { echo "the last run converted $reconverted archives again, not $changed" >&2; exit 1; }
