#!/usr/bin/env bash
# Runs the tests of a build folder as a loaded machine does: three times in a row with three times as many
# tests at once as there are cores, then once more while a spinning process on every core keeps them all
# busy. Prints the wall time, the load average and the result of each run; exits 1 when a run failed.
#   scripts/loaded-run.sh [build folder] [more ctest arguments]    (build/release by default)
# LOADED_RUN_CORES pins the runs and the spinning processes to a taskset list of cores (all by default).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build/release}"
shift || true
cores_list="${LOADED_RUN_CORES:-0-$(($(nproc --all) - 1))}"
cores="$(taskset -c "$cores_list" nproc)"
jobs=$((3 * cores))
export QT_QPA_PLATFORM=offscreen
spinners=()
stop_spinners() {
    for pid in "${spinners[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${spinners[@]}"; do wait "$pid" 2>/dev/null || true; done
    spinners=()
}
trap stop_spinners EXIT
failed=0
run() {
    local name="$1" start end status=0 log
    shift
    log="$(mktemp /tmp/qor-loaded-run.XXXXXX)"
    start=$(date +%s)
    (cd "$dir" && taskset -c "$cores_list" ctest --parallel "$jobs" --timeout 600 "$@" >"$log" 2>&1) || status=$?
    end=$(date +%s)
    echo "$name: ctest -j$jobs on $cores cores, $((end - start)) s, load average $(cut -d' ' -f1-3 /proc/loadavg)," \
        "$(grep -E 'tests passed|tests failed' "$log" || echo 'no result') (log: $log)"
    if [ "$status" -ne 0 ]; then
        failed=1
        grep -A30 'The following tests FAILED' "$log" || true
        "$root/scripts/failed-tests.sh" "$dir" || true
    fi
}
for round in 1 2 3; do run "run $round" "$@"; done
for ((core = 0; core < cores; ++core)); do
    taskset -c "$cores_list" sh -c 'while :; do :; done' &
    spinners+=("$!")
done
run "run with every core busy" "$@"
stop_spinners
exit "$failed"
