#!/usr/bin/env bash
# Prints, one a line, the CMake arguments of the Debian package's compiler and linker flags:
# Debian's hardening (stack protector, fortified functions, read-only relocations, immediate
# binding) on top of the release flags. The build type's -O3 comes after them and wins; -g is
# left out, the programs are stripped. Needs dpkg-buildflags (dpkg-dev).
set -euo pipefail
# dpkg-buildflags maps the current folder out of the programs' file names: always the source tree.
cd "$(dirname "${BASH_SOURCE[0]}")/.."
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cflags=
for flag in $(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS); do
  [[ $flag == -g ]] || cflags+=" $flag"
done
echo "-DCMAKE_CXX_FLAGS=${cflags# }"
echo "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
