#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need; a no-op when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build lld ccache pkg-config git zip unzip
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format clang-tidy libclang-rt-14-dev
  liblua5.2-dev lua5.2 libluabind-dev libboost-dev
  libode-dev zlib1g-dev libminizip-dev libpng-dev
  libsdl2-dev libgl-dev libgl1-mesa-dri libx11-dev libxtst-dev
  libopenal-dev libsndfile1-dev libenet-dev
  xvfb xauth iproute2
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ "${#missing[@]}" -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
