#!/usr/bin/env bash
# Runs the live time lines' schedule explorer over N random seeds (default 20), a few at a time, and lists
# the seeds that failed; a failing seed belongs in the explorer's fixed list once its fault is mended.
#   scripts/explore-time-lines.sh [N] [build folder]   (QOR_EXPLORE_JOBS parallel runs, default 2)
set -uo pipefail
count="${1:-20}"
build="${2:-build/release}"
jobs="${QOR_EXPLORE_JOBS:-2}"
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="$root/$build/tests/test_online"
[ -x "$binary" ] || { echo "no $binary: build the test programs first" >&2; exit 2; }
logs="$(mktemp -d)"
seeds=()
for _ in $(seq "$count"); do seeds+=("$(( (RANDOM << 30) | (RANDOM << 15) | RANDOM ))"); done
run() {
    local seed="$1"
    if QT_QPA_PLATFORM=offscreen QOR_EXPLORE_SEEDS="$seed" "$binary" \
        --gtest_filter="Explored/TimeLineAcceptance.*" >"$logs/$seed.log" 2>&1; then
        echo "pass $seed"
    else
        echo "FAIL $seed ($logs/$seed.log)"
    fi
}
export -f run
export binary logs
printf '%s\n' "${seeds[@]}" | xargs -P "$jobs" -I{} bash -c 'run {}' | tee "$logs/summary"
passed=$(grep -c '^pass' "$logs/summary")
echo "$passed of $count seeds passed; logs in $logs"
[ "$passed" -eq "$count" ]
