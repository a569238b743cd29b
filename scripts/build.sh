#!/usr/bin/env bash
# Configures and builds one build folder: build.sh <folder> [--target <name>]... [cmake options...]
# Without --target everything is built; QOR_JOBS limits the parallel jobs (default: every core).
set -euo pipefail
dir="$1"
shift
targets=()
while [ "${1:-}" = "--target" ]; do
    targets+=("$2")
    shift 2
done
root="$(cd "$(dirname "$0")/.." && pwd)"
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
if [ ! -f "$root/$dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$root/$dir" "${generator[@]}" "$@"
else
    cmake -S "$root" -B "$root/$dir" "$@" >/dev/null
fi
if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$root/$dir" --parallel "${QOR_JOBS:-$(nproc)}" --target "${targets[@]}"
else
    cmake --build "$root/$dir" --parallel "${QOR_JOBS:-$(nproc)}"
fi
