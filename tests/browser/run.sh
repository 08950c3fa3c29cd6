#!/usr/bin/env bash
# Browser test of the preview page.
#
#   tests/browser/run.sh PATH/TO/skinslice
#
# Installs Debian's chromium and the node packages when missing, converts the sample skin (and the
# sample skin without gen.bmp) with the given program into temporary folders, and runs the tests.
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
mkdir "$work/skin" "$work/nogen"
cp -R "$root/examples/sample-skin/." "$work/skin/"
cp -R "$root/examples/sample-skin/." "$work/nogen/"
rm "$work/nogen/gen.bmp"
for dir in "$work/skin" "$work/nogen"; do
  SKINSLICE_BIN=$bin bash "$root/scripts/preview.sh" "$dir" >/dev/null
done

cd "$here"
PREVIEW_SKIN_DIR=$work/skin PREVIEW_NOGEN_DIR=$work/nogen node --test preview.test.mjs
