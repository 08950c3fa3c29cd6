#!/usr/bin/env bash
# Builds skinslice and runs every test: once in an optimised build, once under AddressSanitizer
# and UBSan. Installs what is missing on a Debian machine when run as root.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

bash "$root/scripts/install-deps.sh" \
  cmake:cmake ninja-build:ninja g++:g++ zlib1g-dev:/usr/include/zlib.h \
  libgtest-dev:/usr/include/gtest/gtest.h libpng-dev:/usr/include/png.h \
  pkg-config:pkg-config libarchive-dev:/usr/include/archive.h libcli11-dev:/usr/include/CLI/CLI.hpp nlohmann-json3-dev:/usr/include/nlohmann/json.hpp libssl-dev:/usr/include/openssl/evp.h libdeflate-dev:/usr/include/libdeflate.h \
  libbz2-dev:/usr/include/bzlib.h dpkg-dev:dpkg-buildflags

# Both builds compile each library's files in groups, one unit a group: the standard headers are
# then parsed once a group instead of once a file, a third of the libraries' build time.
configure() {  # build dir, extra cmake arguments...
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_UNITY_BUILD=ON "$@" >/dev/null
}
run_tests() {  # build dir
  (cd "$1" && ctest --output-on-failure -j "$jobs")
}

echo "== optimised build"
# Built with the Debian package's flags, so that the install check packages the very programs
# these tests ran instead of building them a third time.
mapfile -t package_flags < <(bash "$root/scripts/package_flags.sh")
configure "$root/build/test" -DCMAKE_BUILD_TYPE=Release "${package_flags[@]}"
ninja -C "$root/build/test" -j "$jobs"

# The sanitizer build compiles while the optimised programs are tested: those tests and the
# browser's spend much of their time waiting on child processes and pages, and the compiler
# takes up the slack.
echo "== AddressSanitizer + UBSan build, in the background (log: build/asan-build.log)"
configure "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DSKINSLICE_SANITIZE=ON
# The build itself runs the test programs to list their tests.
export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ninja -C "$root/build/asan" -j "$jobs" >"$root/build/asan-build.log" 2>&1 &
asan_build=$!
trap 'kill "$asan_build" 2>/dev/null || true' EXIT

echo "== optimised tests"
run_tests "$root/build/test"

echo "== cmake --install into a scratch prefix, and the Debian package"
bash "$root/tests/install/check_install.sh" "$root/build/test"

# The browser tests wait on pages, sounds and child processes much of their time: the sanitizer
# build and then its tests take up the slack beside them.
echo "== browser tests of the preview page and the gallery, in the background (log: build/browser-tests.log)"
bash "$root/tests/browser/run.sh" "$root/build/test/skinslice" "$root/build/test/skinslice-batch" \
  >"$root/build/browser-tests.log" 2>&1 &
browser_tests=$!
trap 'kill "$asan_build" "$browser_tests" 2>/dev/null || true' EXIT

echo "== AddressSanitizer + UBSan tests"
if ! wait "$asan_build"; then
  tail -n 100 "$root/build/asan-build.log"
  echo "test.sh: the sanitizer build failed (whole log: build/asan-build.log)" >&2
  exit 1
fi
asan_status=0
run_tests "$root/build/asan" || asan_status=$?

echo "== browser tests (their log)"
browser_status=0
wait "$browser_tests" || browser_status=$?
trap - EXIT
cat "$root/build/browser-tests.log"
if ((asan_status != 0 || browser_status != 0)); then
  ((asan_status == 0)) || echo "test.sh: the sanitizer tests failed" >&2
  ((browser_status == 0)) || echo "test.sh: the browser tests failed" >&2
  exit 1
fi
