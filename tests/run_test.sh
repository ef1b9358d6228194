#!/usr/bin/env bash
# Runs one test program for CTest. When the program fails only because the leak
# checker's own tracer crashed at exit (LeakSanitizer "has encountered a fatal error",
# seen rarely on a loaded machine after every case had passed), it runs once more;
# any other failure, a reported leak included, stands.
set -u
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" >"$log" 2>&1
status=$?
cat "$log"
if [ "$status" -ne 0 ] && grep -q "LeakSanitizer has encountered a fatal error" "$log" &&
  ! grep -q "ERROR: LeakSanitizer: detected memory leaks" "$log" && ! grep -q "^\[  FAILED  \]" "$log"; then
  echo "--- the leak checker crashed at exit; running the program once more"
  "$@"
  exit $?
fi
exit "$status"
