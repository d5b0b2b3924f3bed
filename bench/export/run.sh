#!/usr/bin/env bash
# Prints PNG/JPEG export and clipboard paste figures at 3840x2160 and 1920x1080.
#   bench/export/run.sh [BUILD_DIR]   (default build/, configured as Release with benchmarks)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARIN_BUILD_BENCH=ON >/dev/null
fi
cmake -B "$build" -DTESSARIN_BUILD_BENCH=ON >/dev/null
grep -q '^CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" ||
    echo "note: $build is not a Release build; the figures will be slow" >&2
cmake --build "$build" --target export_bench >/dev/null
exec "$root/tests/with-xvfb.sh" -- "$build/bench/export/export_bench"
