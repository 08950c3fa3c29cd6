#!/usr/bin/env bash
# Measures skinslice: builds the Release benchmarks in build/bench/, runs them (the encoder beside
# zlib alone and libpng, the BMP reader beside a plain read, the reader on hostile files), times
# whole runs of the sample skin and of 500 copies of it, measures peak memory, and profiles one
# whole run. Everything it prints is also kept in build/bench/results/.
#
#   scripts/bench.sh                      the whole set
#   BENCH_REPETITIONS=5 scripts/bench.sh  fewer repetitions (default 10); medians are reported
#
# The machine is shared: every benchmark runs BENCH_REPETITIONS times, repetitions of different
# benchmarks interleaved in random order, and the ratios are taken between medians.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/bench
results=$build/results
work=$build/work
repetitions=${BENCH_REPETITIONS:-10}
jobs=$(nproc 2>/dev/null || echo 2)

bash "$root/scripts/install-deps.sh" \
  cmake:cmake ninja-build:ninja g++:g++ zlib1g-dev:/usr/include/zlib.h libpng-dev:/usr/include/png.h \
  libbenchmark-dev:/usr/include/benchmark/benchmark.h hyperfine:hyperfine time:/usr/bin/time \
  valgrind:valgrind python3:python3 \
  pkg-config:pkg-config libarchive-dev:/usr/include/archive.h libcli11-dev:/usr/include/CLI/CLI.hpp nlohmann-json3-dev:/usr/include/nlohmann/json.hpp libssl-dev:/usr/include/openssl/evp.h libdeflate-dev:/usr/include/libdeflate.h

section() { printf '\n== %s\n' "$*"; }

section "build (Release)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKINSLICE_TESTS=OFF -DSKINSLICE_BENCH=ON >/dev/null
ninja -C "$build" -j "$jobs" skinslice skinslice_bench encode_tall
exe=$build/skinslice
rm -rf "$results" "$work"
mkdir -p "$results" "$work"

section "machine"
{
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "nproc: $(nproc)"
  lscpu | grep -E '^(Model name|CPU\(s\)|Thread\(s\) per core|L2 cache|L3 cache):' | sed 's/  */ /g'
  echo "kernel: $(uname -r)"
  echo "compiler: $(g++ --version | head -n 1)"
  echo "zlib: $(dpkg-query -W -f '${Version}' zlib1g 2>/dev/null), libpng: $(dpkg-query -W -f '${Version}' libpng16-16 2>/dev/null)"
  echo "load average at start: $(cut -d ' ' -f 1-3 /proc/loadavg)"
} | tee "$results/machine.txt"

# Two runs of the benchmark program: the encoder with its limit and its peer, then the BMP reader
# with its plain read. They are kept apart because the reader's benchmarks hand the heap's free
# memory back to the system before every iteration (as a load in a new process finds it), which
# would make the next encoder iteration fault its buffers in again.
bench_flags=(--benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true
  --benchmark_display_aggregates_only=true --benchmark_out_format=json)
section "encoder benchmarks ($repetitions repetitions each, interleaved; aggregates shown, all runs in the JSON)"
"$build/bench/skinslice_bench" "${bench_flags[@]}" --benchmark_filter='^Encode/' \
  --benchmark_out="$results/bench-encode.json" | tee "$results/bench-encode.txt"

section "BMP reader benchmarks ($repetitions repetitions each, interleaved)"
"$build/bench/skinslice_bench" "${bench_flags[@]}" --benchmark_filter='^Bmp' \
  --benchmark_out="$results/bench-bmp.json" | tee "$results/bench-bmp.txt"

section "the 2048 x 2048 encoder cases again under the C library's default heap (for comparison)"
SKINSLICE_BENCH_DEFAULT_HEAP=1 "$build/bench/skinslice_bench" "${bench_flags[@]}" --benchmark_filter='^Encode/.*/2048$' \
  --benchmark_out="$results/bench-default-heap.json" | tee "$results/bench-default-heap.txt"

section "ratios (medians)"
ratio_inputs=("$results/bench-encode.json" "$results/bench-bmp.json" "$results/bench-default-heap.json")
python3 "$root/scripts/bench_report.py" ratios "${ratio_inputs[@]}" | tee "$results/ratios.md"

section "whole runs: the sample skin"
cp -r "$root/examples/sample-skin" "$work/skin"
(cd "$work/skin" && hyperfine -N --warmup 5 --runs 50 --prepare 'rm -rf web' --export-json "$results/hyperfine-sample.json" "$exe") |
  tee "$results/hyperfine-sample.txt"

section "whole runs: 500 copies of the sample skin, one after another"
mkdir -p "$work/batch"
for i in $(seq -w 1 500); do cp -al "$work/skin" "$work/batch/skin-$i"; done
rm -rf "$work"/batch/*/web
cat >"$work/run-batch.sh" <<EOF
#!/usr/bin/env bash
set -e
for dir in "$work"/batch/*/; do cd "\$dir"; "$exe"; done
EOF
chmod +x "$work/run-batch.sh"
hyperfine --warmup 1 --runs 5 --prepare "rm -rf $work/batch/skin-*/web" \
  --export-json "$results/hyperfine-batch.json" "$work/run-batch.sh" | tee "$results/hyperfine-batch.txt"
python3 "$root/scripts/bench_report.py" batch "$results/hyperfine-batch.json" 500 | tee -a "$results/hyperfine-batch.txt"

section "peak memory"
peak_kb() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}'; }
rm -rf "$work/skin/web"
single=$(cd "$work/skin" && peak_kb "$exe")
rm -rf "$work"/batch/*/web
batch=$(peak_kb "$work/run-batch.sh")
tall_small=$(peak_kb "$build/bench/encode_tall" 64 10000)
tall_large=$(peak_kb "$build/bench/encode_tall" 64 1000000)
{
  echo "sample skin, one run: peak RSS ${single} KiB"
  echo "500 skins, one after another: peak RSS ${batch} KiB (the largest single process)"
  "$build/bench/encode_tall" 64 10000
  "$build/bench/encode_tall" 64 1000000
  echo "encode 64 x 10,000: peak RSS ${tall_small} KiB"
  echo "encode 64 x 1,000,000: peak RSS ${tall_large} KiB"
  # Bitmap (4 bytes a pixel) and capture buffer (3 bytes a pixel, rows of 192 bytes) for the
  # 990,000 extra rows.
  echo "difference: $((tall_large - tall_small)) KiB; the two image buffers of 990,000 more rows: $((990000 * 64 * 7 / 1024)) KiB"
} | tee "$results/memory.txt"

section "profile of one whole run of the sample skin"
rm -rf "$work/skin/web"
# perf stat exits 0 even where the counter is "<not supported>": look at the count itself.
instructions=$(perf stat -x, -e instructions true 2>&1 >/dev/null | cut -d, -f1 || true)
if [[ $instructions =~ ^[0-9]+$ ]]; then
  (cd "$work/skin" && perf record -o "$results/perf.data" -g "$exe" >/dev/null 2>&1)
  perf report -i "$results/perf.data" --no-children --percent-limit 0.5 --stdio >"$results/profile.txt" 2>/dev/null
  cat "$results/profile.txt"
else
  echo "(perf cannot count instructions here: valgrind --tool=callgrind instead)"
  (cd "$work/skin" && valgrind --tool=callgrind --callgrind-out-file="$results/callgrind.out" "$exe" 2>/dev/null)
  callgrind_annotate "$results/callgrind.out" >"$results/callgrind-self.txt" 2>/dev/null
  callgrind_annotate --inclusive=yes "$results/callgrind.out" >"$results/callgrind-inclusive.txt" 2>/dev/null
  {
    echo "-- exclusive (self) instructions"
    sed -n '/^Ir/,$p' "$results/callgrind-self.txt" | awk 'NR <= 30'
    echo "-- inclusive instructions"
    sed -n '/^Ir/,$p' "$results/callgrind-inclusive.txt" | awk 'NR <= 40'
  } | tee "$results/profile.txt"
fi

section "done: results in $results"
