#!/usr/bin/env bash
# Builds skinslice and skinslice-batch in release mode in build/package and makes the Debian
# package build/package/skinslice_<version>_<arch>.deb with CPack; runs lintian on it when
# lintian is installed. As root it installs what is missing with apt-get. Prints the package's
# path on standard output as its last line.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/package"
jobs=$(nproc 2>/dev/null || echo 2)

# dpkg-dev brings dpkg-shlibdeps (Depends from the linked libraries); CPack uses file to find
# the programs among the installed files.
bash "$root/scripts/install-deps.sh" \
  cmake:cmake ninja-build:ninja g++:g++ zlib1g-dev:/usr/include/zlib.h \
  pkg-config:pkg-config libarchive-dev:/usr/include/archive.h libcli11-dev:/usr/include/CLI/CLI.hpp \
  nlohmann-json3-dev:/usr/include/nlohmann/json.hpp libssl-dev:/usr/include/openssl/evp.h \
  dpkg-dev:dpkg-shlibdeps file:file gzip:gzip binutils:strip

# Debian's hardening flags (stack protector, fortified functions, read-only relocations,
# immediate binding) on top of the release flags.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# The build type's -O3 comes after the flags and wins; -g is left out, the programs are stripped.
cflags=
for flag in $(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS); do
  [[ $flag == -g ]] || cflags+=" $flag"
done
ldflags=$(dpkg-buildflags --get LDFLAGS)

echo "== building (release) in $build" >&2
rm -f "$build"/*.deb
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKINSLICE_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
ninja -C "$build" -j "$jobs" skinslice skinslice-batch skinslice_man_pages skinslice_debian_changelog >&2

echo "== packaging" >&2
(cd "$build" && cpack -G DEB >&2)
shopt -s nullglob
packages=("$build"/skinslice_*.deb)
if ((${#packages[@]} != 1)); then
  echo "package.sh: expected one package in $build, found ${#packages[@]}" >&2
  exit 1
fi

if command -v lintian >/dev/null 2>&1; then
  echo "== lintian" >&2
  lintian --fail-on error "${packages[0]}" >&2
fi
echo "${packages[0]}"
