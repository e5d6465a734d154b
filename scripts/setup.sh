#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the host program and
# scripts/fuzz.sh need (clang with its sanitizer and libFuzzer run-times
# builds the sanitizer build and the fuzz build).
# Quiet and quick when everything is already there.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git python3
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libboost-dev libglibmm-2.4-dev libbox2d-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libpng-dev libsndfile1-dev libfreetype-dev libsdl2-dev
  rapidjson-dev valgrind fonts-dejavu-core fonts-dejavu-extra
  librsvg2-bin librsvg2-dev espeak-ng libespeak-ng-dev sox libsox-fmt-base
  pocketsphinx pocketsphinx-en-us
  pango1.0-tools fonts-noto-color-emoji
  xvfb x11-apps
  clang libclang-rt-14-dev clang-format
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq >/dev/null
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
