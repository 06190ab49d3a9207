#!/usr/bin/env bash
# Installs the Debian packages Vexlora needs to build, run and test, skipping
# the work when they are all there already.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev qt6-translations-l10n libgl-dev
  libespeak-ng-dev espeak-ng-data espeak-ng flite1-dev libsndfile1-dev libmp3lame-dev libopus-dev libogg-dev libsoxr-dev libpulse-dev libopencc-dev libopencc-data
  pulseaudio pulseaudio-utils
  xvfb xauth xdotool x11-utils libx11-dev imagemagick
  fonts-noto-cjk sox sndfile-programs locales valgrind
  desktop-file-utils appstream dbus
  python3-onnx libarchive-dev libxml2-dev libpoppler-qt6-dev ghostscript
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

# sherpa-onnx's C library and ONNX Runtime for the neural voices, as the npm
# package sherpa-onnx-linux-x64 ships them (prebuilt, no headers: the engine's
# declarations are those of this release, see speech/engine/neural/). Kept
# outside the source and build trees so that a fresh clone or a new build
# folder finds it; cmake/SherpaOnnx.cmake looks here.
sherpa_version=1.13.4
sherpa_dir=/opt/vexlora-sherpa-onnx/$sherpa_version
if [[ ! -f "$sherpa_dir/libsherpa-onnx-c-api.so" || ! -f "$sherpa_dir/libonnxruntime.so" ]]; then
  SUDO=""; [[ $(id -u) -eq 0 ]] || SUDO=sudo
  if ! command -v npm >/dev/null; then
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends npm
  fi
  echo "Installing sherpa-onnx-linux-x64@$sherpa_version into $sherpa_dir"
  tmp=$(mktemp -d)
  # npm pack fetches the release tarball and checks it against the registry's
  # integrity hash; nothing of it is run.
  (cd "$tmp" && npm pack --silent "sherpa-onnx-linux-x64@$sherpa_version" >/dev/null)
  tar -xzf "$tmp"/sherpa-onnx-linux-x64-"$sherpa_version".tgz -C "$tmp"
  $SUDO mkdir -p "$sherpa_dir"
  $SUDO cp "$tmp"/package/libsherpa-onnx-c-api.so "$tmp"/package/libonnxruntime.so "$tmp"/package/package.json "$sherpa_dir"/
  rm -rf "$tmp"
fi
