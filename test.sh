#!/usr/bin/env bash
# Installs what is missing, builds and runs every test through CTest.
#   ./test.sh             Release build in build/release
#   ./test.sh --sanitize  AddressSanitizer and UndefinedBehaviorSanitizer build in build/sanitize
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
mode="${1:-}"
"$root/scripts/install-deps.sh"
case "$mode" in
    "")
        dir=build/release
        "$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release
        ;;
    --sanitize)
        dir=build/sanitize
        "$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_SANITIZE=ON -DQOR_BUILD_BENCH=OFF
        export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0"
        ;;
    *)
        echo "unknown option: $mode" >&2
        exit 2
        ;;
esac
export QT_QPA_PLATFORM=offscreen
cd "$root/$dir"
status=0
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 || status=$?
exit $status
