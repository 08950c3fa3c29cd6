#!/usr/bin/env bash
# Converts a skin folder and places the preview page (index.html, preview.css, preview.js, and the
# module skin-windows.js with its script form skin-windows-global.js) beside its web/ folder, with
# the names of the files in web/ and classic/ written into it.
#
#   scripts/preview.sh SKIN_FOLDER [--no-classic] [--screenshot FILE]
#
# Prints the path of the page. skinslice writes web/; skinslice-batch writes classic/ (the main
# window and the equalizer, which the page shows live), moved into the skin folder in place of any
# classic/ there. Both programs (and the module, joined from browser/module/) are built in
# build/release first when needed; set SKINSLICE_BIN and SKINSLICE_BATCH_BIN to use programs built
# elsewhere: the module is taken from browser/ beside them in their build folder (or from
# ../share/skinslice/ beside an installed program). Where the batch converter cannot be built
# (its libraries are missing), or with --no-classic, the page has no classic/ and shows the web/
# windows only. With --screenshot, headless Chromium also writes a PNG picture of the page
# (CHROMIUM names another browser binary).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
  echo "usage: $0 SKIN_FOLDER [--no-classic] [--screenshot FILE]" >&2
  exit 2
}

skin=""
screenshot=""
classic=1
while (($# > 0)); do
  case $1 in
    --screenshot)
      (($# >= 2)) || usage
      screenshot=$2
      shift 2
      ;;
    --no-classic)
      classic=0
      shift
      ;;
    -h | --help) usage ;;
    *)
      [[ -z $skin ]] || usage
      skin=$1
      shift
      ;;
  esac
done
[[ -n $skin ]] || usage
[[ -d $skin ]] || { echo "$0: not a folder: $skin" >&2; exit 1; }
skin=$(cd "$skin" && pwd)

build=$root/build/release
configure() {
  if [[ ! -f $build/build.ninja ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKINSLICE_TESTS=OFF >&2
  fi
}
if [[ -n ${SKINSLICE_BIN:-} ]]; then
  bin=$(realpath "$SKINSLICE_BIN")
else
  configure
  # ninja does nothing when the program is up to date. skin_windows joins the module's parts.
  ninja -C "$build" skinslice skin_windows >&2
  bin=$build/skinslice
fi
batch=""
if ((classic)); then
  if [[ -n ${SKINSLICE_BATCH_BIN:-} ]]; then
    batch=$(realpath "$SKINSLICE_BATCH_BIN")
  else
    configure
    # The batch converter is configured only where its libraries are found.
    if ninja -C "$build" -t targets all 2>/dev/null | grep -q '^skinslice-batch:'; then
      ninja -C "$build" skinslice-batch >&2
      batch=$build/skinslice-batch
    else
      echo "$0: no skinslice-batch in $build (its libraries are missing): the page shows web/ only" >&2
    fi
  fi
fi

# The module's files as the build joined them: in browser/ of the build folder of the programs (the
# batch first: it carries the same files), else where the package installs them beside bin/.
module=""
for program in "$batch" "$bin"; do
  [[ -n $program ]] || continue
  for dir in "$(dirname "$program")/browser" "$(dirname "$program")/../share/skinslice"; do
    if [[ -f $dir/skin-windows.js && -f $dir/skin-windows-global.js ]]; then
      module=$dir
      break 2
    fi
  done
done
[[ -n $module ]] || { echo "$0: no skin-windows.js beside $bin (build its target skin_windows)" >&2; exit 1; }

# The program works in its current directory and takes no arguments.
(cd "$skin" && "$bin") || { echo "$0: conversion of $skin failed" >&2; exit 1; }

# classic/ from the batch converter, which names its output folder after the skin folder.
if [[ -n $batch ]]; then
  out=$(mktemp -d)
  status=0
  "$batch" -q -j 1 -o "$out" "$skin" || status=$?
  made=("$out"/*/classic)
  if ((status != 0)) || ((${#made[@]} != 1)) || [[ ! -d ${made[0]} ]]; then
    rm -rf "$out"
    echo "$0: skinslice-batch did not convert $skin" >&2
    exit 1
  fi
  rm -rf "$skin/classic"
  mv "${made[0]}" "$skin/classic"
  rm -rf "$out"
fi

# The page asks only for files that are there, so it gets the names of the files in web/ and
# classic/. The converters write names of lower-case letters, digits, '_' and '-' only; nothing
# else is listed, so a name never needs quoting inside the page.
shopt -s nullglob
listing() {
  local names=() file name
  for file in "$1"/*; do
    name=${file##*/}
    if [[ -f $file && $name =~ ^[a-z0-9_-]+\.(png|css|json)$ ]]; then names+=("\"$name\""); fi
  done
  (IFS=,; echo "[${names[*]}]")
}
web_list=$(listing "$skin/web")
classic_list="[]"
[[ -n $batch ]] && classic_list=$(listing "$skin/classic")
page=$skin/index.html
awk -v web="$web_list" -v classic="$classic_list" '
  index($0, "<script id=\"web-files\" type=\"application/json\">null</script>") { sub(/>null</, ">" web "<"); found++ }
  index($0, "<script id=\"classic-files\" type=\"application/json\">null</script>") { sub(/>null</, ">" classic "<"); found++ }
  { print }
  END { exit found != 2 }
' "$root/browser/preview/index.html" >"$page" || { echo "$0: the page has no place for the file lists" >&2; exit 1; }
cp "$root/browser/preview/preview.css" "$root/browser/preview/preview.js" "$module/skin-windows.js" \
  "$module/skin-windows-global.js" "$skin/"
echo "$page"

if [[ -n $screenshot ]]; then
  browser=${CHROMIUM:-/usr/bin/chromium}
  [[ -x $browser ]] || { echo "$0: no browser at $browser (apt-get install --no-install-recommends chromium)" >&2; exit 1; }
  mkdir -p "$(dirname "$screenshot")"
  target=$(cd "$(dirname "$screenshot")" && pwd)/$(basename "$screenshot")
  rm -f "$target"
  profile=$(mktemp -d)
  trap 'rm -rf "$profile"' EXIT
  # A fresh profile and no background traffic: the page needs nothing but its own files.
  if ! timeout 120 "$browser" --headless --no-sandbox --disable-gpu --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync --disable-quic \
    --user-data-dir="$profile" --hide-scrollbars --window-size=1200,2400 \
    --screenshot="$target" "file://$page" >"$profile/browser.log" 2>&1 || [[ ! -s $target ]]; then
    cat "$profile/browser.log" >&2
    echo "$0: screenshot failed" >&2
    exit 1
  fi
fi
