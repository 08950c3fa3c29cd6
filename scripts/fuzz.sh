#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UBSan) and fuzzes each in turn,
# one at a time, for the given number of seconds (default 300 each). Each target starts from its
# committed corpus and regressions (copied, so the committed files stay as they are); new inputs
# and findings go to build/fuzz/fuzz-work/<target>/. Prints, per target, the executions, the
# wall time, the coverage of libFuzzer's final lines and the findings (crash-*, leak-*, oom-*,
# timeout-* files). Exits 1 when anything was found.
#
#   scripts/fuzz.sh [seconds-per-target] [target...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-300}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(bmp_reader playlist_styles png_writer letter_scan archive_source classic_text classic_windows cursor_file)
build="$root/build/fuzz"
work="$build/fuzz-work"

bash "$root/scripts/install-deps.sh" \
  cmake:cmake ninja-build:ninja clang:clang++ zlib1g-dev:/usr/include/zlib.h libpng-dev:/usr/include/png.h \
  pkg-config:pkg-config libarchive-dev:/usr/include/archive.h libcli11-dev:/usr/include/CLI/CLI.hpp nlohmann-json3-dev:/usr/include/nlohmann/json.hpp libssl-dev:/usr/include/openssl/evp.h libdeflate-dev:/usr/include/libdeflate.h

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKINSLICE_FUZZ=ON -DSKINSLICE_TESTS=OFF >/dev/null
ninja -C "$build" -j 2 "${targets[@]/#/fuzz_}"

summary=()
found_any=0
for target in "${targets[@]}"; do
  dir="$work/$target"
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/findings"
  cp "$root/fuzz/corpus/$target/"* "$dir/corpus/"
  if [[ -d $root/fuzz/regressions/$target ]]; then cp "$root/fuzz/regressions/$target/"* "$dir/corpus/" 2>/dev/null || true; fi
  echo "== fuzzing $target for $seconds s"
  start=$(date +%s)
  # A finding stops libFuzzer early; its status is then non-zero, which the summary reports.
  (cd "$dir" && "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 \
    -print_final_stats=1 -artifact_prefix="$dir/findings/" "$dir/corpus" >"$dir/log.txt" 2>&1) || true
  wall=$(($(date +%s) - start))
  last=$(grep -E '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)' "$dir/log.txt" | tail -1 || true)
  runs=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$dir/log.txt" | grep -oE '[0-9]+$' || true)
  [[ -n $runs ]] || runs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$last")
  cov=$(grep -oE 'cov: [0-9]+' <<<"$last" | grep -oE '[0-9]+' || echo "?")
  ft=$(grep -oE 'ft: [0-9]+' <<<"$last" | grep -oE '[0-9]+' || echo "?")
  corpus=$(find "$dir/corpus" -type f | wc -l)
  findings=$(find "$dir/findings" -type f | wc -l)
  ((findings == 0)) || found_any=1
  line=$(printf '%-16s %10s execs %6s s  cov %5s  ft %6s  corpus %5s  findings %s' \
    "$target" "${runs:-?}" "$wall" "$cov" "$ft" "$corpus" "$findings")
  echo "$line"
  summary+=("$line")
  for f in "$dir/findings/"*; do [[ -e $f ]] && echo "   finding: $f"; done
done

echo "== summary"
printf '%s\n' "${summary[@]}"
exit "$found_any"
