#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are missing (as root, with
# apt-get); each argument is "package:file-that-proves-it-is-installed".
set -euo pipefail
missing=()
for entry in "$@"; do
  package=${entry%%:*}
  probe=${entry#*:}
  if [[ $probe == /* ]]; then
    [[ -e $probe ]] || missing+=("$package")
  else
    command -v "$probe" >/dev/null 2>&1 || missing+=("$package")
  fi
done
((${#missing[@]} == 0)) && exit 0
if [[ $(id -u) -ne 0 ]]; then
  echo "missing packages: ${missing[*]} (run as root, or install them: apt-get install --no-install-recommends ${missing[*]})" >&2
  exit 1
fi
echo "installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# Recommends are left out: for chromium alone they are about a hundred packages the scripts never use.
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
