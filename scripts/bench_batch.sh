#!/usr/bin/env bash
# Measures skinslice-batch: makes collections of skin archives (scripts/make_collection.py), then
# times, in interleaved rounds, the batch on the archives and on their unpacked twins, skinslice
# run in every unpacked folder, the loop a user writes today (unzip each archive into a temporary
# folder, run skinslice, move web/ out) and the batch on two threads, all without classic/ so that
# every contender writes the same files; then the batch with classic/ against the same run without
# it, and the classic sheets' PNG sizes against 24-bit PNGs of the same sheets; measures peak
# memory for a small and a large collection and counts instructions with callgrind; and the
# second run over an unchanged OUTDIR, which keeps every folder, against the first. Everything it
# prints is also kept in build/bench/batch-results/.
#
#   scripts/bench_batch.sh                            1,000 and 5,000 archives, 5 rounds
#   BATCH_COUNT=1000 BATCH_LARGE=5000 BATCH_ROUNDS=5 BATCH_SCALING_ROUNDS=10 scripts/bench_batch.sh
#   BENCH_CXXFLAGS=... scripts/bench_batch.sh          extra compiler flags for build/bench
#   BATCH_SECOND_RUN_ONLY=1 scripts/bench_batch.sh      the second run's section alone
#
# The machine is shared: every round runs each contender once, in a new random order, and the
# figures are medians over the rounds; ratios are taken per round (both sides of a ratio ran
# minutes apart at most) and their median is reported beside the ratio of the medians.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/bench
results=$build/batch-results
work=$build/batch-work
count=${BATCH_COUNT:-1000}
large=${BATCH_LARGE:-5000}
rounds=${BATCH_ROUNDS:-5}
scaling_rounds=${BATCH_SCALING_ROUNDS:-10}
profile_count=${BATCH_PROFILE_COUNT:-50}

bash "$root/scripts/install-deps.sh" \
  cmake:cmake ninja-build:ninja g++:g++ zlib1g-dev:/usr/include/zlib.h hyperfine:hyperfine time:/usr/bin/time \
  valgrind:valgrind python3:python3 unzip:unzip \
  pkg-config:pkg-config libarchive-dev:/usr/include/archive.h libcli11-dev:/usr/include/CLI/CLI.hpp nlohmann-json3-dev:/usr/include/nlohmann/json.hpp libssl-dev:/usr/include/openssl/evp.h libdeflate-dev:/usr/include/libdeflate.h

section() { printf '\n== %s\n' "$*"; }

section "build (Release)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKINSLICE_TESTS=OFF -DSKINSLICE_BENCH=ON \
  -DCMAKE_CXX_FLAGS="${BENCH_CXXFLAGS:-}" >/dev/null
ninja -C "$build" -j 2 skinslice skinslice-batch classic_sizes
exe=$build/skinslice
batch=$build/skinslice-batch
rm -rf "$results" "$work"
mkdir -p "$results" "$work/out"

section "machine"
{
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "nproc: $(nproc)"
  lscpu | grep -E '^(Model name|CPU\(s\)|Thread\(s\) per core):' | sed 's/  */ /g'
  echo "kernel: $(uname -r)"
  echo "source: $(git -C "$root" log -1 --format='%h %s' 2>/dev/null | cut -c 1-80)$(git -C "$root" status --porcelain -- src 2>/dev/null | grep -q . && echo ' (src/ has changes not committed)')"
  echo "compiler: $(g++ --version | head -n 1)"
  echo "libarchive: $(dpkg-query -W -f '${Version}' libarchive13 2>/dev/null), zlib: $(dpkg-query -W -f '${Version}' zlib1g 2>/dev/null), unzip: $(dpkg-query -W -f '${Version}' unzip 2>/dev/null)"
  echo "load average at start: $(cut -d ' ' -f 1-3 /proc/loadavg)"
} | tee "$results/machine.txt"

# The first run into an empty OUTDIR against a second run of the same command over what the first
# wrote: CPU time (user + system) and wall time, -j 1 and -j 2, each pair in a round of its own.
second_run() {
  section "second run over an unchanged OUTDIR: $rounds rounds of $count archives, -j 1 and -j 2"
  local round jobs out=$work/out/second
  for round in $(seq 1 "$rounds"); do
    for jobs in 1 2; do
      rm -rf "$out"
      /usr/bin/time -f '%U %S %e' -o "$work/first.time" "$batch" -q -j "$jobs" -o "$out" "$coll/archives"
      /usr/bin/time -f '%U %S %e' -o "$work/second.time" "$batch" -q -j "$jobs" -o "$out" "$coll/archives"
      reused=$(grep -c '"reused":true' "$out/report.jsonl")
      ((reused == count)) || { echo "the second run kept $reused of $count folders" >&2; exit 1; }
      printf '%s\t%s\t%s\t%s\n' "$round" "$jobs" "$(cat "$work/first.time")" "$(cat "$work/second.time")" |
        tee -a "$results/second-run.tsv"
    done
  done
  rm -rf "$out"
  python3 - "$results/second-run.tsv" "$count" <<'PY' | tee "$results/second-run.txt"
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
for jobs in ("1", "2"):
    mine = [[float(x) for x in r[2:]] for r in rows if r[1] == jobs]
    first_cpu = [r[0] + r[1] for r in mine]
    second_cpu = [r[3] + r[4] for r in mine]
    ratio = statistics.median(s / f for f, s in zip(first_cpu, second_cpu))
    print(f"-j {jobs}, {sys.argv[2]} archives: first run CPU {statistics.median(first_cpu):.2f} s "
          f"(wall {statistics.median(r[2] for r in mine):.2f} s), second run CPU {statistics.median(second_cpu):.3f} s "
          f"(wall {statistics.median(r[5] for r in mine):.3f} s): {100 * ratio:.1f}% of the first (median of per-round ratios)")
PY
}

section "collections"
coll=$work/coll-$count
coll_large=$work/coll-$large
coll_profile=$work/coll-$profile_count
python3 "$root/scripts/make_collection.py" "$root/examples/sample-skin" "$coll/archives" "$count" --unpacked "$coll/unpacked"
if [[ -n ${BATCH_SECOND_RUN_ONLY:-} ]]; then
  second_run
  rm -rf "$work"
  exit 0
fi
python3 "$root/scripts/make_collection.py" "$root/examples/sample-skin" "$coll_large/archives" "$large"
python3 "$root/scripts/make_collection.py" "$root/examples/sample-skin" "$coll_profile/archives" "$profile_count" \
  --unpacked "$coll_profile/unpacked"
# Archives holding no input file are listed and dropped: what is left of a run is the list of inputs.
for n in 1000 5000 20000; do
  python3 "$root/scripts/make_collection.py" "$root/examples/sample-skin" "$work/not-skins-$n" "$n" --not-skins
done
{
  echo "$count archives: $(du -sh --apparent-size "$coll/archives" | cut -f 1), unpacked $(du -sh --apparent-size "$coll/unpacked" | cut -f 1)"
  echo "$large archives: $(du -sh --apparent-size "$coll_large/archives" | cut -f 1)"
} | tee "$results/collections.txt"

# The loop a user writes today, per archive: unzip into a temporary folder, find the folder the
# skin's files are in (archives often have a top folder), run skinslice there, move web/ out.
convert_with_unzip() { # OUTDIR ARCHIVE...
  local out=$1 archive name tmp top
  shift
  for archive in "$@"; do
    name=$(basename "$archive")
    name=${name%.*}
    tmp=$(mktemp -d)
    unzip -q "$archive" -d "$tmp"
    top=$(find "$tmp" \( -iname gen.bmp -o -iname pledit.txt \) -printf '%h\n' | sort | head -n 1)
    (cd "${top:-$tmp}" && "$exe")
    mkdir -p "$out/$name"
    mv "${top:-$tmp}/web" "$out/$name/web"
    rm -rf "$tmp"
  done
}

cat >"$work/unzip-loop.sh" <<EOF
#!/usr/bin/env bash
set -euo pipefail
exe=$exe
$(declare -f convert_with_unzip)
convert_with_unzip "\$1" "$coll"/archives/*
EOF
cat >"$work/skinslice-loop.sh" <<EOF
#!/usr/bin/env bash
set -euo pipefail
for dir in "$coll"/unpacked/*/; do (cd "\$dir" && "$exe"); done
EOF
cat >"$work/clean.sh" <<EOF
#!/usr/bin/env bash
rm -rf "$work"/out/* "$coll"/unpacked/*/web
EOF

section "the same bytes every way"
# Every way of converting gives the same files: batch on archives, batch on folders, skinslice in
# the folders, the unzip loop. classic/ is the batch's alone; skin.json names the entries as the
# archive or the folder spells them, so it differs between the two by design.
"$batch" -q -j 2 -o "$work/out/archives" "$coll/archives"
"$batch" -q -j 2 -o "$work/out/folders" "$coll/unpacked"
bash "$work/skinslice-loop.sh"
bash "$work/unzip-loop.sh" "$work/out/unzip"
diff -r -x report.jsonl -x skin.json "$work/out/archives" "$work/out/folders"
diff -r -x report.jsonl -x classic -x skin.json "$work/out/archives" "$work/out/unzip"
for dir in "$coll"/unpacked/*/; do diff -r "$dir/web" "$work/out/archives/$(basename "$dir")/web"; done
converted=$(grep -c '"outcome":"converted"' "$work/out/archives/report.jsonl")
((converted == count)) || { echo "only $converted of $count skins converted" >&2; exit 1; }
distinct=$(md5sum "$work"/out/archives/*/web/pledit_tal.png | cut -d ' ' -f 1 | sort -u | wc -l)
{
  echo "$converted skins converted, the same files and bytes all four ways"
  echo "distinct pledit_tal.png among the $count outputs: $distinct"
} | tee "$results/check.txt"

section "classic sheets: our PNGs against 24-bit PNGs at level 9, best filter per row"
"$build/bench/classic_sizes" "$coll/unpacked" "$work/out/folders" | tee "$results/classic-sizes.tsv"
bash "$work/clean.sh"

section "times: $rounds rounds of $count skins, each contender once per round in random order"
contenders=(
  "batch-archives-j1|$batch -q --no-classic -j 1 -o $work/out/a1 $coll/archives"
  "batch-folders-j1|$batch -q --no-classic -j 1 -o $work/out/f1 $coll/unpacked"
  "skinslice-loop|bash $work/skinslice-loop.sh"
  "unzip-loop|bash $work/unzip-loop.sh $work/out/u"
  "batch-archives-j2|$batch -q --no-classic -j 2 -o $work/out/a2 $coll/archives"
  "batch-archives-j1-classic|$batch -q -j 1 -o $work/out/c1 $coll/archives"
)
for round in $(seq 1 "$rounds"); do
  args=()
  while IFS= read -r contender; do args+=(-n "${contender%%|*}" "${contender#*|}"); done < <(printf '%s\n' "${contenders[@]}" | shuf)
  echo "round $round, load average $(cut -d ' ' -f 1-3 /proc/loadavg)" | tee -a "$results/rounds.txt"
  hyperfine -N --runs 1 --prepare "bash $work/clean.sh" --export-json "$results/round-$round.json" "${args[@]}" \
    >>"$results/hyperfine.txt" 2>&1
done
bash "$work/clean.sh"

section "scaling: $scaling_rounds rounds of -j 1 and -j 2 on $count archives, in random order"
for round in $(seq 1 "$scaling_rounds"); do
  args=()
  while IFS= read -r contender; do args+=(-n "${contender%%|*}" "${contender#*|}"); done < <(printf '%s\n' "${contenders[0]}" "${contenders[4]}" | shuf)
  echo "scaling round $round, load average $(cut -d ' ' -f 1-3 /proc/loadavg)" | tee -a "$results/rounds.txt"
  hyperfine -N --runs 1 --prepare "bash $work/clean.sh" --export-json "$results/scaling-$round.json" "${args[@]}" \
    >>"$results/hyperfine.txt" 2>&1
done
bash "$work/clean.sh"

section "peak memory: $count and $large archives, -j 1 and -j 2"
for attempt in 1 2; do
  for jobs in 1 2; do
    for coll_dir in "$coll" "$coll_large"; do
      n=$(basename "$coll_dir")
      rm -rf "$work/out/mem"
      /usr/bin/time -v "$batch" -q -j "$jobs" -o "$work/out/mem" "$coll_dir/archives" 2>"$results/time-$n-j$jobs-$attempt.txt"
      kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$results/time-$n-j$jobs-$attempt.txt")
      elapsed=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$results/time-$n-j$jobs-$attempt.txt")
      printf '%s\t%s\t%s\t%s\t%s\n' "${n#coll-}" "$jobs" "$attempt" "$kb" "$elapsed" | tee -a "$results/memory.tsv"
    done
  done
done
rm -rf "$work/out/mem"
for n in 1000 5000 20000; do
  rm -rf "$work/out/mem"
  /usr/bin/time -v "$batch" -q -j 1 -o "$work/out/mem" "$work/not-skins-$n" 2>"$results/time-not-skins-$n.txt" || true
  printf '%s\t%s\n' "$n" "$(awk -F': ' '/Maximum resident set size/ {print $2}' "$results/time-not-skins-$n.txt")" |
    tee -a "$results/memory-not-skins.tsv"
done
rm -rf "$work/out/mem"

section "instructions (callgrind): $profile_count skins from archives and from their unpacked folders, -j 1"
for kind in archives unpacked; do
  rm -rf "$work/out/cg"
  valgrind --tool=callgrind --callgrind-out-file="$results/callgrind-$kind.out" \
    "$batch" -q -j 1 -o "$work/out/cg" "$coll_profile/$kind" 2>"$results/callgrind-$kind.log"
  callgrind_annotate "$results/callgrind-$kind.out" >"$results/callgrind-$kind-self.txt" 2>/dev/null
  callgrind_annotate --inclusive=yes "$results/callgrind-$kind.out" >"$results/callgrind-$kind-inclusive.txt" 2>/dev/null
done
rm -rf "$work/out/cg"

second_run

section "report"
python3 "$root/scripts/bench_batch_report.py" "$results" "$count" "$profile_count" | tee "$results/report.md"

rm -rf "$work"  # the collections and outputs, about 4 GB on disk
section "done: results in $results"
