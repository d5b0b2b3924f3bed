#!/usr/bin/env bash
# Prints the time from "G" to the frozen picture on screen at 1920x1080 and 3840x2160, for the
# first capture after start-up and for the later ones; once as the program runs, and once with
# the first capture left unprepared for comparison. Then the time from a pointer move to the
# repainted loupe and frame on a 3840x2160 picture at scale 1 and 2, beside the same moves
# without the loupe.
#   bench/capture_mode/run.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
for size in 1920x1080 3840x2160; do
    for prepared in yes no; do
        if [ "$prepared" = yes ]; then
            "$root/tests/with-xvfb.sh" --screen "${size}x24" -- \
                "$build/bench/capture_mode/capture_mode_bench" 20
        else
            TESSARIN_BENCH_NO_WARMUP=1 "$root/tests/with-xvfb.sh" --screen "${size}x24" -- \
                "$build/bench/capture_mode/capture_mode_bench" 20
        fi
    done
done
for scale in 1 2; do
    QT_SCALE_FACTOR=$scale "$root/tests/with-xvfb.sh" --screen 3840x2160x24 -- \
        "$build/bench/capture_mode/loupe_bench" 400
done
