#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Dorvane needs.
# Safe to run again: apt skips what is already there.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  liballegro4-dev liballeggl4-dev libloadpng4-dev libjpgalleg4-dev allegro4-doc
  libfreetype-dev libpng-dev zlib1g-dev libjpeg-dev
  libsdl2-dev libsdl2-mixer-dev libvorbis-dev libogg-dev
  libglu1-mesa-dev libgl1-mesa-dri mesa-utils
  clang libclang-rt-14-dev
  xvfb xauth x11-utils x11-xserver-utils xdotool imagemagick libx11-dev libxfixes-dev
  sox libsox-fmt-base vorbis-tools libsndfile1-dev stress-ng
  fonts-quicksand
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: every package is present"
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages (${missing[*]}); run this script as root" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}"
apt-get update -q
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
