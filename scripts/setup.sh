#!/usr/bin/env bash
# Installs the Debian packages a command needs, only those missing. Run as root on Debian 12.
#   setup.sh run   building and running the program (scripts/run.sh): the run build has no
#                  tests and no benchmarks; Xvfb serves a machine without a display.
#   setup.sh test  that and what the tests and the benchmarks need (scripts/test.sh); the default.
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config
  libfltk1.3-dev libglu1-mesa-dev libgl-dev
  libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev libfontconfig-dev
  fonts-ipafont-gothic
  xvfb xauth
)
test_packages=(
  "${run_packages[@]}"
  python3           # tools/check_layers.py
  libosmesa6-dev    # off-screen OpenGL for drawing tests and benchmarks
  libgtest-dev      # the test programs
  libbenchmark-dev  # the benchmarks, built by the test command
  libassimp-dev     # the benchmarks' reference importer
  xdotool           # real X key and pointer events in the window tests
  assimp-utils admesh # the writer tests' outside counts
)

case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${test_packages[@]}") ;;
  *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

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
