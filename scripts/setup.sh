#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
# Run as root on Debian 12.
set -euo pipefail

packages=(
  build-essential cmake pkg-config python3
  libfltk1.3-dev libglu1-mesa-dev libgl-dev libosmesa6-dev
  libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev libfontconfig-dev
  fonts-ipafont-gothic
  # libgmock-dev holds the GTest::gmock targets of Debian's GTest CMake package (GTestConfig.cmake
  # loads them when present); the tests link GTest::gtest only.
  libgtest-dev libgmock-dev libbenchmark-dev libassimp-dev
  xvfb xauth xdotool
  assimp-utils admesh
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
