#!/usr/bin/env bash
# Set-up, an optimised build, then start the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" build -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_TESTS=OFF
if [ -x "$here/build/app/ZV_Pantomo" ]; then
  cd "$here/build/app" && exec ./ZV_Pantomo
fi
echo "ZV_Pantomo is not built yet: the toolkit libraries are built in build/, the application comes later."
