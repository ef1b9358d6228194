#!/usr/bin/env bash
# Set-up, the library chain check, a sanitizer build, and every test (under Xvfb
# when there is no display).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
python3 "$here/tools/check_layers.py"
bash "$here/scripts/build.sh" build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_SANITIZE=ON -DZV_BUILD_BENCH=OFF
cd "$here/build-test"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Mesa draws in the calling thread: no renderer threads for the leak checker to stop at exit.
export LP_NUM_THREADS=0
# No shader-cache thread either: one still exiting when the leak checker stops the world crashes its tracer.
export MESA_SHADER_CACHE_DISABLE=true
if [ -n "${DISPLAY:-}" ]; then
  ctest --output-on-failure -j"$(nproc)"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)"
fi
