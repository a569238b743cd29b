#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the client. Without arguments the client opens a
# demonstration data file (ten minutes of a simulated 68-channel connection) with a demonstration analysis
# template that shows its signals in several areas, both written once into demo/ by the client's own
# writers; arguments are handed to the client as they are. It builds only what it runs: the client (with its
# windows module) and the writer of the demonstration file; ./test.sh builds the tests, a full build of the
# folder (scripts/build.sh build/release) the benchmarks as well.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build/release --target QORClient --target make_demo_file -DCMAKE_BUILD_TYPE=Release
demo="$root/demo/simulation.dat"
view="$root/demo/simulation.qor"
if [ ! -f "$demo" ] || [ ! -f "$view" ]; then
    echo "Writing the demonstration data file $demo and its template $view"
    "$root/build/release/tools/make_demo_file" "$demo"
fi
if [ $# -eq 0 ]; then
    set -- "$demo" "$view"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: QORClient runs on Qt's offscreen platform (end it with Ctrl+C)."
    export QT_QPA_PLATFORM=offscreen
fi
exec "$root/build/release/QORClient" "$@"
