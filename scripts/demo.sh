#!/usr/bin/env bash
# Builds skinslice in release mode, converts the bundled sample skin in a fresh temporary
# folder and lists what the run wrote. Works from any current directory.
#
#   scripts/demo.sh            # the temporary folder is removed at the end
#   KEEP=1 scripts/demo.sh     # ... or kept, to look at the files
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$repo/build-release"

# Tools the build needs; installed only when missing, and only when we may (root).
install_missing_tools() {
  local missing=()
  command -v cmake >/dev/null || missing+=(cmake)
  command -v ninja >/dev/null || missing+=(ninja-build)
  command -v g++ >/dev/null || missing+=(g++)
  [ -e /usr/include/zlib.h ] || missing+=(zlib1g-dev)
  [ ${#missing[@]} -eq 0 ] && return
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "== installing ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

install_missing_tools

echo "== building (release) in $build"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKINSLICE_TESTS=OFF >/dev/null
cmake --build "$build" --target skinslice

work="$(mktemp -d "${TMPDIR:-/tmp}/skinslice-demo-XXXXXX")"
if [ -z "${KEEP:-}" ]; then trap 'rm -rf "$work"' EXIT; fi
cp "$repo"/examples/sample-skin/* "$work"/

echo "== converting the sample skin in $work"
status=0
(cd "$work" && "$build/skinslice") || status=$?
echo "exit status: $status"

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
if [ -n "${KEEP:-}" ]; then echo "kept in $work"; fi
exit "$status"
