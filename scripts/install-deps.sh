#!/usr/bin/env bash
# Installs, through apt-get, the Debian packages the build and the tests need
# that this machine lacks, and the further ones named as arguments (the
# package and screenshot commands' own tools). Quiet when everything is there.
set -euo pipefail

packages=(cmake g++ pkg-config libgtest-dev libncurses-dev libtelnet-dev libxxhash-dev
          libvterm-dev faketime man-db groff-base "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ! { $sudo apt-get update -qq &&
       DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null; }; then
  echo "install-deps: could not install ${missing[*]}; install them with:" >&2
  echo "  apt-get install ${missing[*]}" >&2
  exit 1
fi
