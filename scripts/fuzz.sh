#!/usr/bin/env bash
# Builds the libFuzzer targets (CMake preset "fuzz", clang) and runs each one for a bounded time,
# starting from its seed corpus in fuzz/corpus/<name>/ (copied, so the committed seeds never
# change). FUZZ_SECONDS sets the time per target (default 30). Exits non-zero when a target
# crashes or fails a check; the crashing input is kept under build-fuzz/fuzz/artifacts/.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${FUZZ_SECONDS:-30}
targets=(settings_fuzz)

cd "$repo"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}"

# The settings target writes and renames a file on every run: memory-backed storage keeps it fast.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts="$repo/build-fuzz/fuzz/artifacts"
mkdir -p "$artifacts"

for target in "${targets[@]}"; do
    seeds="$repo/fuzz/corpus/${target%_fuzz}"
    mkdir -p "$work/$target"
    echo "fuzz.sh: $target for ${seconds} s"
    "$repo/build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$work/$target" "$seeds"
done
echo "fuzz.sh: no crash"
