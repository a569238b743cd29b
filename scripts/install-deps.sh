#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, when any is missing; further packages
# that one kind of run needs may be given as arguments (install-deps.sh clang libclang-rt-14-dev).
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config python3
    lld  # links the test programs several times faster than the default linker
    qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev
    zlib1g-dev libjpeg62-turbo-dev
    libdeflate-dev  # faster inflation of compressed data files (optional at configure time)
    fonts-liberation2  # metric-compatible stand-in for Arial, the font the curve panel asks for
    fonts-wqy-microhei  # glyphs for the Chinese interface texts
    qt6-translations-l10n  # Qt's own dialogs and buttons in the Chinese interface
    python3-numpy python3-scipy  # independent oracles of the numeric tests (run as /usr/bin/python3)
    libfftw3-dev  # reference of the FFT tests and benchmarks, never linked into the client
    libzip-dev libpugixml-dev  # report documents (.docx) are zip archives of XML parts
    zbar-tools poppler-utils libjpeg-turbo-progs libreoffice-writer-nogui python3-docx  # independent readers of reports and barcodes
    libreoffice-calc-nogui  # an independent reader of the exported CSV tables
    libgl1-mesa-dri xvfb  # the 3D view's offscreen pictures in the tests: Mesa's software renderer over a virtual X server
    libgtest-dev libgmock-dev libbenchmark-dev
    "$@"
)
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
