#!/usr/bin/env bash
# Set-up, an optimised build, then start the program in build/app, where the
# build puts the camera model (zvp_camera.dat) and picture (camera.png) it
# reads from its working directory. Runs under xvfb-run when there is no display.
# `scripts/run.sh d3d` starts the Direct3D edition ZV_Pantomo_D3D instead.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" build -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCH=OFF
program=ZV_Pantomo
if [ "${1:-}" = d3d ]; then
  program=ZV_Pantomo_D3D
fi
cd "$here/build/app"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "./$program"
fi
exec "./$program"
