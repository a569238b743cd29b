#!/usr/bin/env bash
# Names the GoogleTest tests that failed in the last ctest run of a build folder. ctest runs each suite in one
# process (tests/SuiteDiscovery.cmake), and its own summary names the suite only: this reads the suites'
# output that ctest keeps (Testing/Temporary/LastTest.log) for the tests GoogleTest reports failed, and for a
# test that began and never ended (its process crashed, or ctest stopped it at the time-out).
#   scripts/failed-tests.sh [build folder]    (build/release by default)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build/release}"
log="$dir/Testing/Temporary/LastTest.log"
if [ ! -f "$log" ]; then
    echo "no test run in $dir" >&2
    exit 1
fi
awk '
    function name_of(field) { sub(/,$/, "", field); return field }
    / Testing: / { running = ""; next }
    /^\[ RUN      \] / { running = name_of($4); next }
    /^\[       OK \] |^\[  SKIPPED \] / { running = ""; next }
    /^\[  FAILED  \] [^ ]+.* \([0-9]+ ms\)$/ { print "  " name_of($4); running = ""; next }
    /^<end of output>/ {
        if (running != "") print "  " running " (did not end: its process crashed or was stopped)"
        running = ""
    }
' "$log"
