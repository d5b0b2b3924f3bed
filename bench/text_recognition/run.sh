#!/usr/bin/env bash
# Prints text recognition figures for a 1000 x 200 region: the first use with the engine's
# load, later uses, the tesseract command on the same picture, and resident memory before,
# during and after the idle unload.
#   bench/text_recognition/run.sh [BUILD_DIR] [--idle-seconds N]   (default build/, 60 s)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
    build=$1
    shift
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARIN_BUILD_BENCH=ON >/dev/null
fi
cmake -B "$build" -DTESSARIN_BUILD_BENCH=ON >/dev/null
grep -q '^CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" ||
    echo "note: $build is not a Release build; the figures will be slow" >&2
cmake --build "$build" --target text_recognition_bench >/dev/null
QT_QPA_PLATFORM=offscreen exec "$build/bench/text_recognition/text_recognition_bench" "$@"
