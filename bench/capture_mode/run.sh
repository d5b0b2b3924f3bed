#!/usr/bin/env bash
# Prints the time from "G" to the frozen picture on screen at 1920x1080 and 3840x2160, for the
# first capture after start-up and for the later ones; once as the program runs, and once with
# the first capture left unprepared for comparison.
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
