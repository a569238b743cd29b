#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the client.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build/release -DCMAKE_BUILD_TYPE=Release
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: QORClient runs on Qt's offscreen platform (end it with Ctrl+C)."
    export QT_QPA_PLATFORM=offscreen
fi
exec "$root/build/release/QORClient" "$@"
