#!/usr/bin/env bash
# Installs what is missing, builds and runs every test through CTest.
#   ./test.sh             Release build in build/release
#   ./test.sh --sanitize  AddressSanitizer and UndefinedBehaviorSanitizer build in build/sanitize
#   ./test.sh --tsan      ThreadSanitizer build in build/tsan of the threaded tests of tests/tsan-tests.txt,
#                         and only those tests; fails on a data race
#   ./test.sh --fuzz      every fuzz/Fuzz*.cpp built with clang's libFuzzer in build/fuzz and run briefly
#                         (QOR_FUZZ_SECONDS each, 20 by default, as many at once as there are cores), each
#                         target starting from the seed files that `fuzz_seeds` writes; fails when a target
#                         finds a crash
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
mode="${1:-}"
extra_packages=()
if [ "$mode" = "--fuzz" ]; then extra_packages=(clang libclang-rt-14-dev); fi
"$root/scripts/install-deps.sh" "${extra_packages[@]}"
case "$mode" in
    "")
        dir=build/release
        "$root/scripts/check-include-order.py"
        # Every program but the benchmarks, which no test runs (a full build of the folder compiles them).
        "$root/scripts/build.sh" "$dir" --target qor_programs -DCMAKE_BUILD_TYPE=Release
        ;;
    --sanitize)
        # Only the test programs (and the simulator they start): the client, the tools and the benchmarks
        # are not run here.
        dir=build/sanitize
        "$root/scripts/build.sh" "$dir" --target qor_tests \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_SANITIZE=ON -DQOR_BUILD_BENCH=OFF
        export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0"
        # What the plain pass checks against time or outside programs is shortened here, where the tests look
        # for memory faults: the end-to-end live-logical test follows each road for a few seconds instead of
        # a minute, and LibreOffice does not convert the documents the tests write.
        export QOR_ONLINE_ROUNDS_SECONDS="${QOR_ONLINE_ROUNDS_SECONDS:-6}"
        export QOR_TEST_LEAVE_OUT="${QOR_TEST_LEAVE_OUT-soffice}"
        ;;
    --tsan)
        # Test program and gtest filter of every threaded test (tests/tsan-tests.txt). The instrumented build
        # is slow, and CI has little time: it makes only these programs, each of the files of its listed suites.
        mapfile -t tsan_tests < <(sed -E 's/^[[:space:]]+|[[:space:]]+$//g; /^(#|$)/d' "$root/tests/tsan-tests.txt")
        dir="$root/build/tsan"
        if [ ! -f "$dir/CMakeCache.txt" ]; then
            generator=()
            if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
            cmake -S "$root" -B "$dir" "${generator[@]}" \
                -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_TSAN=ON -DQOR_BUILD_BENCH=OFF
        fi
        targets=()
        for entry in "${tsan_tests[@]}"; do targets+=("${entry%%:*}"); done
        cmake --build "$dir" --target "${targets[@]}" --parallel "$(nproc)"
        # The online tests start the recording-server simulator (a fork that execs at once) from a process that
        # already runs threads.
        export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$root/.ci/tsan.supp"
        export QT_QPA_PLATFORM=offscreen
        export QOR_ONLINE_ROUNDS_SECONDS="${QOR_ONLINE_ROUNDS_SECONDS:-6}"  # as in the sanitizer pass
        # The programs run side by side, as many at once as there are cores (as ctest runs the tests in the
        # other passes); each one's output follows in the order of the list once all have ended.
        runs="$dir/tsan-runs"
        rm -rf "$runs"
        mkdir -p "$runs"
        for index in "${!tsan_tests[@]}"; do
            entry="${tsan_tests[$index]}"
            while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
            (
                status=0
                (cd "$dir" && "$dir/tests/${entry%%:*}" --gtest_filter="${entry#*:}" --gtest_brief=1) \
                    >"$runs/$index.log" 2>&1 || status=$?
                echo "$status" >"$runs/$index.status"
            ) &
        done
        wait
        failed=0
        for index in "${!tsan_tests[@]}"; do
            entry="${tsan_tests[$index]}"
            cat "$runs/$index.log"
            if [ "$(cat "$runs/$index.status")" != 0 ]; then
                echo "tsan: ${entry%%:*} (${entry#*:}) failed" >&2
                failed=$((failed + 1))
            fi
        done
        echo "tsan: ${#tsan_tests[@]} programs, $failed failed"
        exit $((failed > 0 ? 1 : 0))
        ;;
    --fuzz)
        dir="$root/build/fuzz"
        if [ ! -f "$dir/CMakeCache.txt" ]; then
            generator=()
            if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
            CC=clang CXX=clang++ cmake -S "$root" -B "$dir" "${generator[@]}" \
                -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_FUZZ=ON -DQOR_BUILD_BENCH=OFF
        fi
        cmake --build "$dir" --target fuzzers --parallel "$(nproc)"
        export ASAN_OPTIONS="abort_on_error=1"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0"
        # Every run starts from the seeds alone: small well-formed inputs of the tests' fixture writers.
        rm -rf "$dir/corpus"
        "$dir/fuzz/fuzz_seeds" "$dir/corpus"
        # The targets run side by side, one on each core, each for the full time.
        names=()
        for source in "$root"/fuzz/Fuzz*.cpp; do
            name="$(basename "$source" .cpp)"
            names+=("$name")
            corpus="$dir/corpus/$name"
            mkdir -p "$corpus"
            while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
            (
                status=0
                "$dir/fuzz/$name" -max_total_time="${QOR_FUZZ_SECONDS:-20}" -rss_limit_mb=2048 \
                    -artifact_prefix="$dir/$name-" "$corpus" >"$dir/$name.log" 2>&1 || status=$?
                echo "$status" >"$dir/$name.status"
            ) &
        done
        wait
        targets=${#names[@]}
        crashed=0
        for name in "${names[@]}"; do
            if [ "$(cat "$dir/$name.status")" = 0 ]; then
                echo "$name: $(grep -E '^Done [0-9]+ runs' "$dir/$name.log" || echo done), no crash"
            else
                crashed=$((crashed + 1))
                echo "$name: crash (input and log in $dir)" >&2
                tail -n 60 "$dir/$name.log" >&2
            fi
        done
        echo "fuzz: $targets targets, $crashed crashed"
        exit $((crashed > 0 ? 1 : 0))
        ;;
    *)
        echo "unknown option: $mode" >&2
        exit 2
        ;;
esac
export QT_QPA_PLATFORM=offscreen
cd "$root/$dir"
# ctest runs each GoogleTest suite in one process (tests/SuiteDiscovery.cmake) and starts the suites it knows
# to be long first, from the run times it keeps in the build folder. A fresh one has none and would start them
# in the order they are declared, the long ones among the last, and end on a few long waits: there it takes
# the checked-in times of the long suites (scripts/update-test-costs.sh).
if [ ! -f Testing/Temporary/CTestCostData.txt ]; then
    mkdir -p Testing/Temporary
    cp "$root/tests/test-costs.txt" Testing/Temporary/CTestCostData.txt
fi
status=0
# Twice as many tests as cores at once: many of them mostly wait (for LibreOffice, the simulator, a live
# stream of a minute), and every wait in a test is bounded for a loaded machine (tests/main/WaitFor.h).
ctest --output-on-failure --parallel "$((2 * $(nproc)))" --timeout 600 || status=$?
if [ "$status" -ne 0 ]; then
    echo "GoogleTest tests that failed:"
    "$root/scripts/failed-tests.sh" "$root/$dir" || true
fi
exit $status
