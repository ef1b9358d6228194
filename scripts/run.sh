#!/usr/bin/env bash
# Set-up, an optimised build, then start the program in build/app, where the
# build puts the camera model (zvp_camera.dat) and picture (camera.png) it
# reads from its working directory. Runs under xvfb-run when there is no display.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" build -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCH=OFF
cd "$here/build/app"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ./ZV_Pantomo
fi
exec ./ZV_Pantomo
