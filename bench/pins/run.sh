#!/usr/bin/env bash
# Prints a pin's figures: [F3] to its first paint, memory per pin, idle processor time with
# five pins open; on a private Xvfb at 100 % and at 150 % (QT_SCALE_FACTOR).
#   bench/pins/run.sh [BUILD_DIR]   (default build/, configured as Release with benchmarks)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARIN_BUILD_BENCH=ON >/dev/null
fi
cmake -B "$build" -DTESSARIN_BUILD_BENCH=ON >/dev/null
grep -q '^CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" ||
    echo "note: $build is not a Release build; the figures will be slow" >&2
cmake --build "$build" --target pin_bench >/dev/null
echo "-- 100 %"
"$root/tests/with-xvfb.sh" -- "$build/bench/pins/pin_bench"
echo "-- 150 %"
QT_SCALE_FACTOR=1.5 "$root/tests/with-xvfb.sh" -- "$build/bench/pins/pin_bench"
