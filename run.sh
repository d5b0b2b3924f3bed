#!/usr/bin/env bash
# Builds Tessarin (Release) and starts it on the current X display.
set -euo pipefail
cd "$(dirname "$0")"

if [ -z "${DISPLAY:-}" ]; then
    echo "run.sh: no X display (DISPLAY is not set); start Tessarin from a desktop session." >&2
    exit 1
fi

scripts/install-packages.sh build
cmake --preset release -DTESSARIN_BUILD_TESTS=OFF -DTESSARIN_BUILD_BENCH=OFF >/dev/null
cmake --build build --target tessarin
exec build/tessarin
