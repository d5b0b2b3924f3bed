#!/usr/bin/env bash
# Builds everything and runs every test: unit and widget tests, the X11 tests (each in a
# private Xvfb), the end-to-end tests of the real program, the Debian package (built, checked,
# installed, started and purged), the sanitizer build, a bounded fuzz run, and the Windows
# cross-build with its tests under wine. Exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")"
root=$(pwd)

scripts/install-packages.sh build test windows package desktops || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
failed=()
summary=()

stage() {  # stage NAME COMMAND...: runs one stage, remembers its outcome
    local name=$1
    shift
    echo
    echo "=== $name ==="
    local log
    log=$(mktemp)
    "$@" 2>&1 | tee "$log"
    local rc=${PIPESTATUS[0]}
    local line
    line=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n1)
    summary+=("$name: ${line:-exit code $rc}")
    [ "$rc" -eq 0 ] || failed+=("$name")
    rm -f "$log"
}

release() {
    # The end-to-end tests drive real window managers and compositors on a shared machine: a
    # test that missed their timing runs once more before it counts as failed (a fault of ours
    # fails both runs).
    cmake --preset release -DTESSARIN_BUILD_TESTS=ON >/dev/null &&
        cmake --build build -j"$jobs" &&
        ctest --test-dir build -j"$jobs" --output-on-failure --timeout 600 --repeat until-pass:2
}
sanitizers() {
    # The e2e tests drive the Release program; here the unit, widget and X11 tests run.
    cmake --preset asan >/dev/null &&
        cmake --build build-asan -j"$jobs" &&
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
            UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
            LSAN_OPTIONS=suppressions="$root/tests/lsan.supp" \
            ctest --test-dir build-asan -j"$jobs" --output-on-failure -LE e2e --timeout 900
}

stage "release build and tests" release
# Installs the package on this machine and purges it again before the next stage.
stage "debian package: build, check, install, start, purge" tests/package/deb_test.sh
stage "sanitizer build and tests" sanitizers
stage "fuzzing" scripts/fuzz.sh
stage "windows build and tests under wine" scripts/test-windows.sh

echo
echo "=== summary ==="
for s in "${summary[@]}"; do echo "$s"; done
total=${#summary[@]}
nfailed=${#failed[@]}
echo "stages: $((total - nfailed)) passed, $nfailed failed"
[ "$nfailed" -eq 0 ]
