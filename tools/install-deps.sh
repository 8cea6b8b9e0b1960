#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the game, only those missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang
  libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 mesa-utils
  libopenal-dev libsndfile1-dev libogg-dev libvorbis-dev libtheora-dev
  zlib1g-dev libzzip-dev libmng-dev libjpeg-dev libpng-dev libspng-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libboost-dev libgtest-dev libgmock-dev libbenchmark-dev libinih-dev
  clang-16 libclang-rt-16-dev lld-16 llvm-14
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
