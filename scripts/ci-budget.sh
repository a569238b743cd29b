#!/usr/bin/env bash
# Checks the CI time budget: runs .ci/run the way a fresh CI machine does, pinned to two cores and with the
# compiler cache off, and prints its wall time and the CPU seconds (user + system) of everything it ran.
#   scripts/ci-budget.sh            a fresh clone of the committed HEAD in a temporary folder (removed after)
#   scripts/ci-budget.sh --here     this work tree as it is, building into its own build/ folders (remove them
#                                   first for a cold measurement)
# CI_BUDGET_CORES overrides the cores (taskset list, 0,1 by default); the full log is kept in the file named
# at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cores="${CI_BUDGET_CORES:-0,1}"
tree="$root"
scratch=""
if [ "${1:-}" != "--here" ]; then
    scratch="$(mktemp -d /tmp/qor-ci-budget.XXXXXX)"
    trap 'rm -rf "$scratch/clone"' EXIT
    git clone --quiet --no-hardlinks "$root" "$scratch/clone"
    tree="$scratch/clone"
    echo "Fresh clone of $(git -C "$tree" rev-parse --short HEAD) in $tree"
fi
log="$(mktemp /tmp/qor-ci-budget-log.XXXXXX)"
echo "Running .ci/run on cores $cores with CCACHE_DISABLE=1; log: $log"
status=0
TIMEFORMAT='%R %U %S'
# bash's `time` of a compound command counts the user and system time of every child it waited for.
{ time (cd "$tree" && CCACHE_DISABLE=1 taskset -c "$cores" bash .ci/run >"$log" 2>&1); } 2>"$log.time" || status=$?
read -r wall user sys <"$log.time"
rm -f "$log.time"
grep -E '^(pass |tsan: |fuzz: )|tests passed|tests failed' "$log" || true
awk -v wall="$wall" -v user="$user" -v sys="$sys" -v status="$status" 'BEGIN {
    printf "ci-budget: exit %d, wall %.0f s (%.1f min), CPU %.0f s (user %.0f + system %.0f)\n",
        status, wall, wall / 60, user + sys, user, sys
}'
if [ "$status" -ne 0 ]; then tail -n 40 "$log" >&2; fi
exit "$status"
