#!/usr/bin/env bash
# Runs one test program for CTest, with the temporary folder (TMPDIR) set to a folder of its
# own that is removed afterwards, also when the program crashed; anything a program that
# passed leaves there fails the test. When the program fails only because the leak checker's
# own tracer crashed at exit (LeakSanitizer "has encountered a fatal error", seen rarely on a
# loaded machine after every case had passed), it runs once more; any other failure, a
# reported leak included, stands.
set -u
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zv_run.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
log="$scratch/log"
mkdir "$scratch/tmp"
export TMPDIR="$scratch/tmp"
unset TEST_TMPDIR
"$@" >"$log" 2>&1
status=$?
cat "$log"
if [ "$status" -ne 0 ] && grep -q "LeakSanitizer has encountered a fatal error" "$log" &&
  ! grep -q "ERROR: LeakSanitizer: detected memory leaks" "$log" && ! grep -q "^\[  FAILED  \]" "$log"; then
  echo "--- the leak checker crashed at exit; running the program once more"
  "$@"
  status=$?
fi
if [ "$status" -eq 0 ] && [ -n "$(ls -A "$scratch/tmp")" ]; then
  echo "--- left in the temporary folder:"
  ls -A "$scratch/tmp"
  status=1
fi
exit "$status"
