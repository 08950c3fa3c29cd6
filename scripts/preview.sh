#!/usr/bin/env bash
# Converts a skin folder and places the preview page (index.html, preview.css, preview.js) beside
# its web/ folder, with the names of the files in web/ written into it.
#
#   scripts/preview.sh SKIN_FOLDER [--screenshot FILE]
#
# Prints the path of the page. The program is built in build/release first when needed; set
# SKINSLICE_BIN to use a program built elsewhere. With --screenshot, headless Chromium also
# writes a PNG picture of the page (CHROMIUM names another browser binary).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
  echo "usage: $0 SKIN_FOLDER [--screenshot FILE]" >&2
  exit 2
}

skin=""
screenshot=""
while (($# > 0)); do
  case $1 in
    --screenshot)
      (($# >= 2)) || usage
      screenshot=$2
      shift 2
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

if [[ -n ${SKINSLICE_BIN:-} ]]; then
  bin=$(realpath "$SKINSLICE_BIN")
else
  build=$root/build/release
  if [[ ! -f $build/build.ninja ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKINSLICE_TESTS=OFF >&2
  fi
  # ninja does nothing when the program is up to date.
  ninja -C "$build" skinslice >&2
  bin=$build/skinslice
fi

# The program works in its current directory and takes no arguments.
(cd "$skin" && "$bin") || { echo "$0: conversion of $skin failed" >&2; exit 1; }

# The page asks only for files that are there, so it gets the names of the files in web/. The
# converter writes lower-case names of letters, digits and '_' only; nothing else is listed, so a
# name never needs quoting inside the page.
shopt -s nullglob
names=()
for file in "$skin"/web/*; do
  name=${file##*/}
  if [[ -f $file && $name =~ ^[a-z0-9_]+\.(png|css)$ ]]; then names+=("\"$name\""); fi
done
list=$(IFS=,; echo "[${names[*]}]")
page=$skin/index.html
awk -v list="$list" '
  index($0, "<script id=\"web-files\" type=\"application/json\">null</script>") { sub(/>null</, ">" list "<"); found = 1 }
  { print }
  END { exit !found }
' "$root/examples/preview/index.html" >"$page" || { echo "$0: the page has no place for the file list" >&2; exit 1; }
cp "$root/examples/preview/preview.css" "$root/examples/preview/preview.js" "$skin/"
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
