#!/usr/bin/env bash
# Browser tests of the preview page and of the gallery of skinslice-batch --gallery.
#
#   tests/browser/run.sh PATH/TO/skinslice PATH/TO/skinslice-batch
#
# Installs Debian's chromium, python3 and the node packages when missing. For the preview page, it
# converts skins with scripts/preview.sh (skinslice for web/, skinslice-batch for classic/) into
# temporary folders, each with the page placed beside web/: the sample skin, the sample skin with
# title-letter rows that run out of separators (letters of width 0), the sample skin without
# gen.bmp, and a skin with only pledit.txt. For the main window and the equalizer: the sample skin
# without region.txt, a copy whose sheets are smaller and larger than usual, two copies with a
# region.txt of their own, and the sample skin placed without classic/. For the gallery, it makes a
# small collection (see below) and converts it with skinslice-batch --gallery. For the module
# skin-windows.js (module.test.mjs, module_behaviour.test.mjs), two skins converted by skinslice-batch
# alone (see below), and its type declarations skin-windows.d.ts from the batch's build folder.
# PREVIEW_SCREENSHOT=1 also writes docs/preview.png, GALLERY_SCREENSHOT=1 docs/gallery.png.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

(($# == 2)) || { echo "usage: $0 PATH/TO/skinslice PATH/TO/skinslice-batch" >&2; exit 2; }
for program in "$1" "$2"; do
  [[ -x $program ]] || { echo "$0: no program at $program" >&2; exit 1; }
done
bin=$(realpath "$1")
batch=$(realpath "$2")

bash "$root/scripts/install-deps.sh" chromium:/usr/bin/chromium nodejs:node npm:npm python3:python3
if [[ ! -d $here/node_modules ]]; then
  (cd "$here" && npm ci --no-audit --no-fund)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---- The preview page --------------------------------------------------------------------------
for dir in sample-skin zero-letters nogen; do
  mkdir "$work/$dir"
  cp -R "$root/examples/sample-skin/." "$work/$dir/"
done
node "$here/skin_bmp.mjs" letters-run-out "$work/zero-letters/gen.bmp"
rm "$work/nogen/gen.bmp"
mkdir "$work/no-sheets"
cp "$root/examples/sample-skin/pledit.txt" "$work/no-sheets/"
for dir in sample-skin zero-letters nogen no-sheets; do
  SKINSLICE_BIN=$bin SKINSLICE_BATCH_BIN=$batch bash "$root/scripts/preview.sh" "$work/$dir" >/dev/null
done

# ---- The main window and the equalizer ---------------------------------------------------------
classic=$work/classic
mkdir "$classic"
# The folder name with accented letters is spelt in the title area, by the page and by the converter.
accented='ÀéÎõÜ-ÅöÄ-ßŒŁ-čžÿ-Ğş{x}ñ'
for dir in sample odd-sizes region region-slanted absent "$accented"; do
  cp -R "$root/examples/sample-skin" "$classic/$dir"
done
rm "$classic/$accented/region.txt"
rm "$classic/sample/region.txt" "$classic/odd-sizes/region.txt"
# Sizes seen in real skins: narrower, shorter and cut-off sheets, and taller and wider ones.
sizes=(
  "68 420 volume" "47 433 balance" "307 6 posbar" "275 294 eqmain" "275 56 eq_ex" "56 24 monoster" "120 36 cbuttons"
  "275 153 main" "155 74 text" "360 100 titlebar" "100 90 shufrep" "110 14 numbers"
)
for size in "${sizes[@]}"; do
  read -r width height stem <<<"$size"
  node "$here/skin_bmp.mjs" resize "$width" "$height" "$classic/odd-sizes/$stem.bmp"
done
# A region of its own: the main window without its lower corners, the collapsed main window with a
# notch, the equalizer a triangle (classic.test.mjs reads this file).
cat >"$classic/region/region.txt" <<'END'
[Normal]
NumPoints=4,4
PointList=0,0 275,0 275,14 0,14, 3,14 272,14 272,113 3,113
[WindowShade]
NumPoints=8
PointList=0,0 275,0 275,14 150,14 150,7 125,7 125,14 0,14
[Equalizer]
NumPoints=3
PointList=0,0 275,0 0,116
END
# Slanted edges through pixel centres and between them, polygons that overlap walked opposite ways,
# and polygons past the window's edges, in every section (classic.test.mjs compares the windows with
# their pictures).
cat >"$classic/region-slanted/region.txt" <<'END'
[Normal]
NumPoints=3,4,4
PointList=0,0 275,0 0,116, 20,10 200,30 190,100 40,116, 300,-5 300,120 250,116 230,0
[WindowShade]
NumPoints=5
PointList=0,0 275,0 270,14 140,7 5,14
[Equalizer]
NumPoints=3,3
PointList=10,0 275,58 10,116, 0,40 137,30 60,90
END
for dir in sample odd-sizes region region-slanted "$accented"; do
  SKINSLICE_BIN=$bin SKINSLICE_BATCH_BIN=$batch bash "$root/scripts/preview.sh" "$classic/$dir" >/dev/null
done
SKINSLICE_BIN=$bin bash "$root/scripts/preview.sh" "$classic/absent" --no-classic >/dev/null

# ---- The live windows' states (classic_states.test.mjs) -----------------------------------------
# The sample skin without region.txt: without eq_ex.bmp; under a name longer than the title's 31
# cells; under a name of the title cells' edge cases (the names are classic_states.test.mjs's).
states=$work/states
mkdir "$states"
long='the-name-of-this-skin-runs-past-thirty-one-cells'
edges="Zz'åäöÅÄÖ-Àſž-Çĉÿ"
for dir in no-eq-ex "$long" "$edges"; do
  cp -R "$root/examples/sample-skin" "$states/$dir"
  rm "$states/$dir/region.txt"
done
rm "$states/no-eq-ex/eq_ex.bmp"
for dir in no-eq-ex "$long" "$edges"; do
  SKINSLICE_BIN=$bin SKINSLICE_BATCH_BIN=$batch bash "$root/scripts/preview.sh" "$states/$dir" >/dev/null
done

# ---- The module skin-windows.js ----------------------------------------------------------------
# Two skins converted by the batch without --gallery: "one" with cursor files and the sample skin's
# region.txt (rectangles), "two" tinted with visualizer colours of its own and a region.txt with
# slanted edges (module.test.mjs writes its pages beside them and compares each skin's windows with
# its own pictures, shape included).
module_skins=$work/module-skins
mkdir "$module_skins"
cp -R "$root/examples/sample-skin" "$module_skins/one"
cp -R "$root/examples/sample-skin" "$module_skins/two"
cat >"$module_skins/two/region.txt" <<'END'
[Normal]
NumPoints=5
PointList=0,0 275,0 275,100 250,116 0,116
[Equalizer]
NumPoints=5
PointList=0,0 275,0 275,116 20,116 0,90
END
node "$here/skin_bmp.mjs" cursors "$module_skins/one"
node "$here/skin_bmp.mjs" tint "$module_skins"/two/*.bmp
for i in $(seq 0 23); do echo "$((i * 10)),$((240 - i * 10)),$((i * 5))"; done >"$module_skins/two/viscolor.txt"
"$batch" -q -j 2 -o "$work/module" "$module_skins"

# ---- The gallery -------------------------------------------------------------------------------
# The collection: the sample skin, a copy with its colours turned, one with other playlist colours,
# one whose letter rows run out (warnings), one named like markup (with a text, notes.txt, holding
# markup too), one whose name is not UTF-8
# (archives); a skin folder without video.bmp, one without main.bmp (its card shows the playlist
# from its pieces) and one with only pledit.txt (a warning); random bytes named .wsz (fails),
# another player's archive without any input names (not a skin), and two copies of colours.wsz
# under other names (duplicates).
stage=$work/stage
collection=$work/collection
mkdir -p "$stage" "$collection"
for variant in sample tinted colours zero-letters markup latin1 no-video no-main; do
  cp -R "$root/examples/sample-skin" "$stage/$variant"
done
node "$here/skin_bmp.mjs" tint "$stage"/tinted/*.bmp
sed -i 's/^Normal=.*/Normal=#FFB000/; s/^NormalBG=.*/NormalBG=#202040/' "$stage/colours/pledit.txt"
node "$here/skin_bmp.mjs" letters-run-out "$stage/zero-letters/gen.bmp"
rm "$stage/no-video/video.bmp"
mv "$stage/no-video" "$collection/no-video"
rm "$stage/no-main/main.bmp"
mv "$stage/no-main" "$collection/no-main"
mkdir "$collection/only-text"
cp "$root/examples/sample-skin/pledit.txt" "$collection/only-text/"
python3 - "$stage" "$collection" <<'EOF'
import os, sys, zipfile
stage, collection = sys.argv[1], sys.argv[2]
def pack(variant, name, folder="", texts=()):
    path = os.fsdecode(os.path.join(os.fsencode(collection), name))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for file in sorted(os.listdir(os.path.join(stage, variant))):
            z.write(os.path.join(stage, variant, file), folder + file)
        # Not an input but a text of the skin: it keeps archives of the same files apart (no two are
        # duplicates).
        z.writestr("readme.txt", name)
        for text_name, text in texts:
            z.writestr(text_name, text)
pack("sample", b"sample.wsz", "Sample Skin/")
pack("tinted", b"tinted.wsz")
pack("colours", b"colours.wsz")
pack("zero-letters", b"zero-letters.wsz")
pack("markup", b"<img src=x onerror=alert(1)> #%?&'\".wsz", texts=[("notes.txt", b"<b>x</b>\r\nsecond line")])
pack("latin1", b"caf\xe9.wsz")
# Byte-identical copies under other names, after colours.wsz in byte order: its duplicates.
for copy in ("colours~copy.wsz", "zz copy of colours.wsz"):
    with open(os.path.join(collection, "colours.wsz"), "rb") as src, open(os.path.join(collection, copy), "wb") as dst:
        dst.write(src.read())
with open(os.path.join(collection, "broken.wsz"), "wb") as f:
    f.write(bytes((i * 73 + 41) % 256 for i in range(4096)))
with zipfile.ZipFile(os.path.join(collection, "other-player.zip"), "w") as z:
    z.writestr("skin.xml", "<skin><window id='main'/></skin>\n")
    z.writestr("images/main.png", b"\x89PNG\r\n\x1a\n")
EOF
status=0
"$batch" -q -j 2 --gallery -o "$work/gallery" "$collection" || status=$?
# 1: some skins failed or were not skins, as they should.
((status == 1)) || { echo "$0: skinslice-batch exited with $status, not 1" >&2; exit 1; }

# The module's type declarations, beside the joined module in the batch's build folder.
types=$(dirname "$batch")/browser/skin-windows.d.ts
[[ -f $types ]] || { echo "$0: no $types (build the target skin_windows)" >&2; exit 1; }

cd "$here"
PREVIEW_SKIN_DIR=$work/sample-skin PREVIEW_ZERO_LETTERS_DIR=$work/zero-letters PREVIEW_NOGEN_DIR=$work/nogen \
  PREVIEW_NO_SHEETS_DIR=$work/no-sheets CLASSIC_DIR=$classic STATES_DIR=$states GALLERY_DIR=$work/gallery \
  MODULE_DIR=$work/module SKIN_WINDOWS_DTS=$types \
  node --test preview.test.mjs classic.test.mjs classic_states.test.mjs gallery.test.mjs module.test.mjs \
  module_behaviour.test.mjs module_types.test.mjs little_player.test.mjs module_double.test.mjs module_audio.test.mjs \
  playlist.test.mjs
