#!/usr/bin/env bash
# What a user gets from `cmake --install` and from the Debian package.
#
#   tests/install/check_install.sh BUILD_DIR
#
# Installs BUILD_DIR into a scratch prefix and checks the installed tree file by file; runs the
# installed programs (skinslice converts a copy of the sample skin, skinslice-batch --version
# names the version of project() in CMakeLists.txt); checks the manual pages render without
# warnings and the completion completes. Then makes the package of BUILD_DIR with
# scripts/package.sh (BUILD_DIR is a release build with the flags of scripts/package_flags.sh, as
# the test command's optimised build is) and checks its files, its control fields and its
# Depends, and runs lintian on it when lintian is installed. Nothing is installed into the
# machine's own folders.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

(($# == 1)) || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)

bash "$root/scripts/install-deps.sh" man-db:man groff:groff

failures=0
fail() {
  echo "check_install: FAILED: $*" >&2
  failures=$((failures + 1))
}
same_lines() {  # what, expected, actual
  if [[ $2 != "$3" ]]; then
    fail "$1"
    diff <(echo "$2") <(echo "$3") >&2 || true
  fi
}

version=$(sed -n 's/^project(skinslice VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$root/CMakeLists.txt")
[[ -n $version ]] || { echo "check_install: no version in project() of CMakeLists.txt" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

# ---- cmake --install -----------------------------------------------------------------------------
cmake --install "$build" --prefix "$prefix" >/dev/null

expected_tree='bin/skinslice
bin/skinslice-batch
share/bash-completion/completions/skinslice-batch
share/doc/skinslice/LICENSE
share/doc/skinslice/README.md
share/man/man1/skinslice-batch.1.gz
share/man/man1/skinslice.1.gz
share/skinslice/skin-windows-global.js
share/skinslice/skin-windows.d.ts
share/skinslice/skin-windows.js'
same_lines "installed tree" "$expected_tree" "$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)"
[[ -z $(find "$prefix" -type d -empty) ]] || fail "empty folders installed: $(find "$prefix" -type d -empty)"
cmp -s "$root/LICENSE" "$prefix/share/doc/skinslice/LICENSE" || fail "installed LICENSE differs from the repository's"
cmp -s "$root/README.md" "$prefix/share/doc/skinslice/README.md" || fail "installed README.md differs from the repository's"
for module in skin-windows.js skin-windows-global.js skin-windows.d.ts; do
  cmp -s "$build/browser/$module" "$prefix/share/skinslice/$module" || fail "installed $module differs from the one the build joined"
done

mkdir "$work/skin"
cp -R "$root/examples/sample-skin/." "$work/skin/"
if (cd "$work/skin" && "$prefix/bin/skinslice"); then
  files=$(find "$work/skin/web" -type f | wc -l)
  ((files == 121)) || fail "installed skinslice wrote $files files in web/, not 121"
else
  fail "installed skinslice exited with status $?"
fi

same_lines "skinslice-batch --version" "skinslice-batch $version" "$("$prefix/bin/skinslice-batch" --version)"

for page in skinslice skinslice-batch; do
  file=$prefix/share/man/man1/$page.1.gz
  # gzip -n: no name and no time stamp in the header (flags byte 0, time 0).
  same_lines "$page.1.gz gzip header" "1f 8b 08 00 00 00 00 00 02 03" "$(od -An -tx1 -N10 "$file" | xargs)"
  th=$(zcat "$file" | grep '^\.TH ')
  [[ $th == *"\"skinslice $version\"" ]] || fail "$page.1 title line does not name version $version: $th"
  warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man --warnings on $page.1: $warnings"
  MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q "^NAME" || fail "$page.1 renders no NAME section"
done
MANWIDTH=80 man -l "$prefix/share/man/man1/skinslice-batch.1.gz" 2>/dev/null | grep -q -- "--no-classic" ||
  fail "skinslice-batch.1 does not name --no-classic"
MANWIDTH=80 man -l "$prefix/share/man/man1/skinslice-batch.1.gz" 2>/dev/null | grep -q -- "--no-texts" ||
  fail "skinslice-batch.1 does not name --no-texts"

# Completion: a table of command lines (words joined by |, the last one being completed; a line
# ending in | completes an empty word) and the completions, sorted, joined by |.
mkdir -p "$work/complete/skins dir" "$work/complete/out"
touch "$work/complete/a.wsz" "$work/complete/b c.zip"
completion_cases=(
  'skinslice-batch|--no -> --no-classic|--no-texts'
  'skinslice-batch|--no-t -> --no-texts'
  'skinslice-batch|--g -> --gallery'
  'skinslice-batch|--f -> --force'
  'skinslice-batch|-o| -> out|skins dir'
  'skinslice-batch|--output|s -> skins dir'
  'skinslice-batch|--output|=| -> out|skins dir'
  'skinslice-batch|-o|out| -> a.wsz|b c.zip|out|skins dir'
  'skinslice-batch|-o|out|b -> b c.zip'
  'skinslice-batch|-j| -> '
  'skinslice-batch|--|- -> '
)
for case in "${completion_cases[@]}"; do
  line=${case%% -> *}
  expected=${case#* -> }
  actual=$(cd "$work/complete" && LINE=$line bash -c '
    source "$1"
    IFS="|" read -r -a COMP_WORDS <<<"$LINE|"
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _skinslice_batch
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd "|"
  ' bash "$prefix/share/bash-completion/completions/skinslice-batch")
  same_lines "completion of \"$line\"" "$expected" "$actual"
done

# ---- The Debian package --------------------------------------------------------------------------
# Made from BUILD_DIR itself (the test command's optimised build has the package's flags); this
# script runs lintian below.
package=$(SKINSLICE_LINTIAN=0 bash "$root/scripts/package.sh" "$build" | tail -n 1)
arch=$(dpkg --print-architecture)
same_lines "package name" "$build/skinslice_${version}_$arch.deb" "$package"

expected_package='./usr/bin/skinslice
./usr/bin/skinslice-batch
./usr/share/bash-completion/completions/skinslice-batch
./usr/share/doc/skinslice/README.md
./usr/share/doc/skinslice/changelog.gz
./usr/share/doc/skinslice/copyright
./usr/share/man/man1/skinslice-batch.1.gz
./usr/share/man/man1/skinslice.1.gz
./usr/share/skinslice/skin-windows-global.js
./usr/share/skinslice/skin-windows.d.ts
./usr/share/skinslice/skin-windows.js'
same_lines "package files" "$expected_package" "$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)"
same_lines "package fields" "skinslice
$version
$arch
graphics" "$(dpkg-deb -f "$package" Package Version Architecture Section | sed 's/^[^:]*: //')"
[[ $(dpkg-deb -f "$package" Maintainer) == *"<"*"@"*">" ]] || fail "package has no maintainer address"
[[ -n $(dpkg-deb -f "$package" Description | sed -n 2p) ]] || fail "package has no long description"
depends=$(dpkg-deb -f "$package" Depends)
for library in libarchive13 libdeflate0 zlib1g libc6 libstdc++6; do
  [[ ", $depends," == *", $library "* ]] || fail "Depends lacks $library: $depends"
done

# The package's programs are the release build's, stripped; they must run as well.
mkdir "$work/unpacked"
dpkg-deb -x "$package" "$work/unpacked"
same_lines "packaged skinslice-batch --version" "skinslice-batch $version" \
  "$("$work/unpacked/usr/bin/skinslice-batch" --version)"
zcat "$work/unpacked/usr/share/doc/skinslice/changelog.gz" | head -n 1 | grep -q "^skinslice ($version) " ||
  fail "changelog.gz does not start with version $version"
grep -q "^Copyright: .*the skinslice authors" "$work/unpacked/usr/share/doc/skinslice/copyright" ||
  fail "copyright names no copyright holder"

if command -v lintian >/dev/null 2>&1; then
  status=0
  report=$(lintian --fail-on error "$package" 2>&1) || status=$?
  grep -v 'running with root privileges' <<<"$report" >&2 || true
  ((status == 0)) || fail "lintian reports errors on $package (status $status)"
else
  echo "check_install: lintian is not installed; the package was not checked by it" >&2
fi

if ((failures > 0)); then
  echo "check_install: $failures checks failed" >&2
  exit 1
fi
echo "check_install: installed tree, programs, manual pages, completion and package as expected"
