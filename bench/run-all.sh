#!/usr/bin/env bash
# Builds the benchmarks (Release) and prints every figure: capture, capture mode, export, idle,
# mark-up, pins, text recognition.
#   bench/run-all.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" >/dev/null
for b in capture capture_mode export idle markup pins text_recognition; do
    if [ -x "$root/bench/$b/run.sh" ]; then
        echo "== $b"
        "$root/bench/$b/run.sh" "$build" 2>&1 | grep -v -E 'XDG_RUNTIME_DIR|propagateSizeHints'
    fi
done
