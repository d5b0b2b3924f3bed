#!/usr/bin/env bash
# Prints the mark-up figures on a 3840x2160 picture: a pointer move while drawing, with 100 marks
# on the picture and without, at scale 1 and 2; and the export of the framed pixels with 100
# marks beside the plain copy of the same pixels.
#   bench/markup/run.sh [BUILD_DIR]   (default build/, configured as Release with benchmarks)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARIN_BUILD_BENCH=ON >/dev/null
fi
cmake -B "$build" -DTESSARIN_BUILD_BENCH=ON >/dev/null
grep -q '^CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" ||
    echo "note: $build is not a Release build; the figures will be slow" >&2
cmake --build "$build" --target markup_bench >/dev/null
for scale in 1 2; do
    QT_SCALE_FACTOR=$scale "$root/tests/with-xvfb.sh" --screen 3840x2160x24 -- \
        "$build/bench/markup/markup_bench" 300
done
