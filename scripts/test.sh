#!/usr/bin/env bash
# Set-up, the library chain check and its tests, a sanitizer build of every target (benchmarks built, not run), and every
# test (under Xvfb when there is no display).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh" test
python3 "$here/tools/check_layers.py"
# The check's own tests: each kind of chain break planted in a copy of the tree fails it.
python3 "$here/tools/check_layers_test.py"
# Line tables only (-g1): sanitizer reports keep their file and line, builds and links are quicker.
bash "$here/scripts/build.sh" build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_SANITIZE=ON \
  -DZV_BUILD_BENCH=ON -DZV_TEST_EACH_CASE=OFF \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
cd "$here/build-test"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Mesa draws in the calling thread: no renderer threads for the leak checker to stop at exit.
export LP_NUM_THREADS=0
# No shader-cache thread either: one still exiting when the leak checker stops the world crashes its tracer.
export MESA_SHADER_CACHE_DISABLE=true
# Where the public sample files are, a test that misses them fails instead of skipping.
if [ -d "$here/../shared/fixtures" ]; then
  export ZV_REQUIRE_FIXTURES=1
fi
if [ -n "${DISPLAY:-}" ]; then
  ctest --output-on-failure -j"$(nproc)"
else
  # -noreset: Xvfb otherwise resets when its last client leaves, and a program connecting then is refused.
  xvfb-run -a -s "-noreset -screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)"
fi
