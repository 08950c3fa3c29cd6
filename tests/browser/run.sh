#!/usr/bin/env bash
# Browser test of the preview page.
#
#   tests/browser/run.sh PATH/TO/skinslice
#
# Installs Debian's chromium and the node packages when missing, converts four skins with the given
# program into temporary folders, each with the page placed beside web/, and runs the tests: the
# sample skin, the sample skin with title-letter rows that run out of separators (letters of width
# 0), the sample skin without gen.bmp, and a skin with only pledit.txt.
# PREVIEW_SCREENSHOT=1 also writes docs/preview.png.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

(($# == 1)) || { echo "usage: $0 PATH/TO/skinslice" >&2; exit 2; }
[[ -x $1 ]] || { echo "$0: no program at $1" >&2; exit 1; }
bin=$(realpath "$1")

bash "$root/scripts/install-deps.sh" chromium:/usr/bin/chromium nodejs:node npm:npm
if [[ ! -d $here/node_modules ]]; then
  (cd "$here" && npm ci --no-audit --no-fund)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for dir in skin zero-letters nogen; do
  mkdir "$work/$dir"
  cp -R "$root/examples/sample-skin/." "$work/$dir/"
done
node "$here/skin_bmp.mjs" letters-run-out "$work/zero-letters/gen.bmp"
rm "$work/nogen/gen.bmp"
mkdir "$work/no-sheets"
cp "$root/examples/sample-skin/pledit.txt" "$work/no-sheets/"
for dir in skin zero-letters nogen no-sheets; do
  SKINSLICE_BIN=$bin bash "$root/scripts/preview.sh" "$work/$dir" >/dev/null
done

cd "$here"
PREVIEW_SKIN_DIR=$work/skin PREVIEW_ZERO_LETTERS_DIR=$work/zero-letters PREVIEW_NOGEN_DIR=$work/nogen \
  PREVIEW_NO_SHEETS_DIR=$work/no-sheets node --test preview.test.mjs
