#!/usr/bin/env bash
# The main job on the bundled sample skin: builds skinslice and skinslice-batch in release mode,
# converts a fresh copy of examples/sample-skin in out/demo/, lists what the run wrote, and places
# the preview page (with the live main window and equalizer from classic/, and a button that plays
# a tune the page makes) beside web/ with a screenshot of it; then converts the sample skin with skinslice-batch --gallery into
# out/demo-gallery/. Works from any current directory; as root it installs what is missing with
# apt-get.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$repo/build/release"
work="$repo/out/demo"
gallery="$repo/out/demo-gallery"

bash "$repo/scripts/install-deps.sh" \
  cmake:cmake ninja-build:ninja g++:g++ zlib1g-dev:/usr/include/zlib.h chromium:/usr/bin/chromium \
  pkg-config:pkg-config libarchive-dev:/usr/include/archive.h libcli11-dev:/usr/include/CLI/CLI.hpp nlohmann-json3-dev:/usr/include/nlohmann/json.hpp libssl-dev:/usr/include/openssl/evp.h libdeflate-dev:/usr/include/libdeflate.h

echo "== building (release) in ${build#"$repo"/}"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKINSLICE_TESTS=OFF >/dev/null
ninja -C "$build" skinslice skinslice-batch

rm -rf "$work"
mkdir -p "$work"
cp "$repo"/examples/sample-skin/* "$work"/

echo "== converting the sample skin in ${work#"$repo"/}"
page="$(SKINSLICE_BIN="$build/skinslice" SKINSLICE_BATCH_BIN="$build/skinslice-batch" \
  bash "$repo/scripts/preview.sh" "$work" --screenshot "$work/preview.png")"

echo "== files written to web/"
count=0
for f in "$work"/web/*; do
  name="$(basename "$f")"
  size="$(stat -c %s "$f")"
  detail=""
  # PNG dimensions straight from the IHDR chunk: width and height at bytes 16-23.
  case "$name" in
    *.png) detail="$(od -An -tu1 -j16 -N8 "$f" | awk '{ printf "%d x %d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')" ;;
    *.css) detail="$(awk 'END { print NR " lines" }' "$f")" ;;
  esac
  printf '%-18s %7d bytes  %s\n' "$name" "$size" "$detail"
  count=$((count + 1))
done
echo "$count files"
echo "== files written to classic/"
ls "$work/classic" | paste -sd ' ' | fold -s -w 100
rm -rf "$gallery"
"$build/skinslice-batch" -q --gallery -o "$gallery" "$repo/examples/sample-skin"
# Paths relative to the project root, so the lines read the same in every checkout.
echo "== preview page: $(realpath --relative-to="$repo" "$page") (its button \"Play the generated tunes\" plays the tunes its playlist lists; the windows follow it)"
echo "== screenshot:   $(realpath --relative-to="$repo" "$work/preview.png")"
echo "== gallery:      $(realpath --relative-to="$repo" "$gallery/index.html") (the live windows: $(realpath --relative-to="$repo" "$gallery/sample-skin/index.html"))"
echo "== module:       $(realpath --relative-to="$repo" "$gallery/assets/skin-windows.js") (the live windows in any page: README, \"The skin in any page\")"
