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
run_tests() {  # build dir, parallel jobs
  (cd "$1" && ctest --output-on-failure -j "$2")
}
# Compiling is work that can wait; tests and pages wait on clocks, children and each other. The
# compilers yield to them, and so fill the time the tests leave.
build() {  # build dir, targets...
  local dir=$1
  shift
  nice -n 10 ninja -C "$dir" -j "$jobs" "$@"
}

# Built with the Debian package's flags, so that the install check packages the very programs
# these tests ran instead of building them a third time.
mapfile -t package_flags < <(bash "$root/scripts/package_flags.sh")
# The fuzz corpora are replayed under the sanitizers alone: there a replay finds what it is for.
configure "$root/build/test" -DCMAKE_BUILD_TYPE=Release "${package_flags[@]}" -DSKINSLICE_FUZZ_REPLAY=OFF
# Line tables are all a sanitizer's report needs to name files and lines; full debug information
# would cost a third of the build. Test code is compiled once, by the optimised build: the
# sanitizer build links it to its own libraries and programs, all of which it checks.
configure "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DSKINSLICE_SANITIZE=ON \
  -DSKINSLICE_TEST_CODE_FROM="$root/build/test"
# The sanitizer build runs its test programs to list their tests. Eight frames of a block's
# allocation name its owner; the default thirty are walked at every allocation, a tenth of the
# sanitizer tests' time. Freed blocks wait in a quarantine of 16 MB instead of 256 before reuse
# (a use after free is still caught while the block waits): with the default, every sheet a
# conversion reads and writes is fresh memory that the kernel maps and zeroes, an eighth of the
# sanitizer tests' time.
export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1:abort_on_error=0:malloc_context_size=8:quarantine_size_mb=16
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Each step says when it starts, in seconds from the start of the command.
step() { echo "== [${SECONDS} s] $*"; }

step "optimised programs"
build "$root/build/test" skinslice skinslice-batch skin_windows

# From here on three lines of work share the machine: the browser tests (on the optimised
# programs), the sanitizer build and its tests, and the optimised build's tests.
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
step "browser tests of the preview page and the gallery, in the background (log: build/browser-tests.log)"
(
  bash "$root/tests/browser/run.sh" "$root/build/test/skinslice" "$root/build/test/skinslice-batch"
  echo "browser tests ended at ${SECONDS} s"
) >"$root/build/browser-tests.log" 2>&1 &
browser_tests=$!
pids+=("$browser_tests")

step "AddressSanitizer + UBSan build and tests, in the background (log: build/asan.log)"
test_code_built=$root/build/test/test-code.built
rm -f "$test_code_built"
(
  build "$root/build/asan" skinslice skinslice-batch skin_windows
  echo "sanitizer programs built at ${SECONDS} s"
  # The test programs wait for the optimised build's test code.
  while [[ ! -e $test_code_built ]]; do sleep 1; done
  echo "test code ready at ${SECONDS} s"
  build "$root/build/asan"
  echo "sanitizer build ended at ${SECONDS} s"
  run_tests "$root/build/asan" "$((jobs + 1))"
  echo "sanitizer tests ended at ${SECONDS} s"
) >"$root/build/asan.log" 2>&1 &
asan=$!
pids+=("$asan")

step "optimised build and tests"
build "$root/build/test" skinslice_test_code
touch "$test_code_built"
build "$root/build/test"
run_tests "$root/build/test" "$jobs"

step "cmake --install into a scratch prefix, and the Debian package"
bash "$root/tests/install/check_install.sh" "$root/build/test"

step "AddressSanitizer + UBSan build and tests (their log)"
asan_status=0
wait "$asan" || asan_status=$?
if ((asan_status != 0)) && grep -q "^ninja: build stopped" "$root/build/asan.log"; then
  tail -n 100 "$root/build/asan.log"
  echo "test.sh: the sanitizer build failed (whole log: build/asan.log)" >&2
  exit 1
fi
# The build's own lines are left out: only ctest's, and when each stage ended.
grep "^sanitizer programs built at\|^test code ready at\|^sanitizer build ended at" "$root/build/asan.log" || true
sed -n '/^Test project/,$p' "$root/build/asan.log"

step "browser tests (their log)"
browser_status=0
wait "$browser_tests" || browser_status=$?
trap - EXIT
cat "$root/build/browser-tests.log"
if ((asan_status != 0 || browser_status != 0)); then
  ((asan_status == 0)) || echo "test.sh: the sanitizer tests failed" >&2
  ((browser_status == 0)) || echo "test.sh: the browser tests failed" >&2
  exit 1
fi
step "all tests passed"
