#!/usr/bin/env bash
# Installs the Debian packages Vexlora needs to build, run and test, skipping
# the work when they are all there already.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-multimedia-dev qt6-svg-dev qt6-translations-l10n libgl-dev
  libespeak-ng-dev espeak-ng-data espeak-ng flite1-dev libsndfile1-dev libsoxr-dev libopencc-dev libopencc-data
  pulseaudio pulseaudio-utils
  xvfb xauth xdotool x11-utils libx11-dev imagemagick
  fonts-noto-cjk sox sndfile-programs locales
  desktop-file-utils appstream
)
if [[ "${1:-}" == "--with-fuzz" ]]; then packages+=(clang libclang-rt-14-dev); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""; [[ $(id -u) -eq 0 ]] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
