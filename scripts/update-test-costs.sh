#!/usr/bin/env bash
# Writes tests/test-costs.txt from the run times that ctest keeps in a build folder (after a whole run of the
# suite): every ctest test (a GoogleTest suite's process, tests/SuiteDiscovery.cmake) that took at least
# QOR_LONG_TEST_SECONDS (10 by default), longest first, in ctest's own cost-data form. test.sh gives it to
# ctest in a build folder that has no run times yet (a fresh clone), so that the long suites start first there
# too; a suite that grows long joins at the next run of this script.
#   scripts/update-test-costs.sh [build folder]    (build/release by default)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build/release}"
costs="$dir/Testing/Temporary/CTestCostData.txt"
if [ ! -f "$costs" ]; then
    echo "no run times in $dir: run the whole suite there first (ctest)" >&2
    exit 1
fi
# Lines "name runs seconds" up to the '---' before the failed tests.
awk -v floor="${QOR_LONG_TEST_SECONDS:-10}" '$0 == "---" { exit } NF == 3 && $3 >= floor { print $1, 1, $3 }' \
    "$costs" | sort -k3,3gr -k1,1 >"$root/tests/test-costs.txt"
echo "$(wc -l <"$root/tests/test-costs.txt") suites of at least ${QOR_LONG_TEST_SECONDS:-10} s in tests/test-costs.txt"
