#!/usr/bin/env bash
# Prints capture figures at 1920x1080 and 3840x2160, each in its own Xvfb.
#   bench/capture/run.sh [BUILD_DIR]   (default build/, configured as Release with benchmarks)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARIN_BUILD_BENCH=ON >/dev/null
fi
cmake -B "$build" -DTESSARIN_BUILD_BENCH=ON >/dev/null
grep -q '^CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" ||
    echo "note: $build is not a Release build; the figures will be slow" >&2
cmake --build "$build" --target capture_bench >/dev/null
for size in 1920x1080 3840x2160; do
    QT_QPA_PLATFORM=xcb "$root/tests/with-xvfb.sh" --screen "${size}x24" -- "$build/bench/capture/capture_bench"
done
