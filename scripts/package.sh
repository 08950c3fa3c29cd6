#!/usr/bin/env bash
# Builds skinslice and skinslice-batch in release mode with Debian's hardening flags and makes the
# Debian package skinslice_<version>_<arch>.deb with CPack; runs lintian on it when lintian is
# installed (SKINSLICE_LINTIAN=0 leaves that to the caller). As root it installs what is missing
# with apt-get. Prints the package's path on standard output as its last line.
#
#   scripts/package.sh              builds in build/package
#   scripts/package.sh BUILD_DIR    packages a release tree already configured with the flags of
#                                   scripts/package_flags.sh (the test command's optimised build)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/package}
jobs=$(nproc 2>/dev/null || echo 2)

# dpkg-dev brings dpkg-shlibdeps (Depends from the linked libraries); CPack uses file to find
# the programs among the installed files.
bash "$root/scripts/install-deps.sh" \
  cmake:cmake ninja-build:ninja g++:g++ zlib1g-dev:/usr/include/zlib.h \
  pkg-config:pkg-config libarchive-dev:/usr/include/archive.h libcli11-dev:/usr/include/CLI/CLI.hpp \
  nlohmann-json3-dev:/usr/include/nlohmann/json.hpp libssl-dev:/usr/include/openssl/evp.h libdeflate-dev:/usr/include/libdeflate.h \
  dpkg-dev:dpkg-shlibdeps file:file gzip:gzip binutils:strip

mapfile -t flags < <(bash "$root/scripts/package_flags.sh")
if (($# == 0)); then
  echo "== building (release) in $build" >&2
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKINSLICE_TESTS=OFF "${flags[@]}" >/dev/null
else
  # A tree of someone else's: it must hold what a package is built from.
  cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
  [[ -f $build/CMakeCache.txt ]] || { echo "package.sh: $build is not a configured build folder" >&2; exit 1; }
  [[ $(cached CMAKE_BUILD_TYPE) == Release && "-DCMAKE_CXX_FLAGS=$(cached CMAKE_CXX_FLAGS)" == "${flags[0]}" &&
     "-DCMAKE_EXE_LINKER_FLAGS=$(cached CMAKE_EXE_LINKER_FLAGS)" == "${flags[1]}" ]] ||
    { echo "package.sh: $build is not a release build with the package's flags" >&2; exit 1; }
  echo "== packaging the release build in $build" >&2
fi
rm -f "$build"/*.deb
ninja -C "$build" -j "$jobs" skinslice skinslice-batch skin_windows skinslice_man_pages skinslice_debian_changelog >&2

echo "== packaging" >&2
(cd "$build" && cpack -G DEB >&2)
shopt -s nullglob
packages=("$build"/skinslice_*.deb)
if ((${#packages[@]} != 1)); then
  echo "package.sh: expected one package in $build, found ${#packages[@]}" >&2
  exit 1
fi

if [[ ${SKINSLICE_LINTIAN:-1} != 0 ]] && command -v lintian >/dev/null 2>&1; then
  echo "== lintian" >&2
  lintian --fail-on error "${packages[0]}" >&2
fi
echo "${packages[0]}"
