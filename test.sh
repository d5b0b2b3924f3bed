#!/usr/bin/env bash
# Builds everything and runs every test: unit and widget tests, the X11 tests (each in a
# private Xvfb), the end-to-end tests of the real program, the Debian package (built, checked,
# installed, started and purged), the sanitizer build, a bounded fuzz run, and the Windows
# cross-build with its tests under wine. Exits non-zero on any failure. After each stage it
# lists the processes the stage left behind (any process of this run, of a test user tessarin-*,
# or on one of the run's X displays), ends them and fails the stage if there were any.
set -uo pipefail
cd "$(dirname "$0")"
root=$(pwd)

scripts/install-packages.sh build test windows package desktops || exit 1
# Everything started from here carries this run's name (tests/e2e/processes.sh).
# shellcheck source=tests/e2e/processes.sh
. tests/e2e/processes.sh
run=$_proc_state

jobs=$(nproc 2>/dev/null || echo 2)
failed=()
summary=()

stage() {  # stage NAME COMMAND...: runs one stage, remembers its outcome
    local name=$1
    shift
    echo
    echo "=== $name ==="
    local log rc=0
    log=$(mktemp)
    proc_folder "$log"
    # In the background, so that a SIGTERM or SIGINT to this script acts at once.
    (
        "$@" 2>&1 | tee "$log"
        exit "${PIPESTATUS[0]}"
    ) &
    proc_track --grace 60 $!
    wait $! || rc=$?
    local line
    line=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n1)
    local result="${line:-exit code $rc}"
    if ! left_behind "$name"; then
        result+=", processes left behind"
        rc=1
    fi
    summary+=("$name: $result")
    [ "$rc" -eq 0 ] || failed+=("$name")
    rm -f "$log"
}

# left_behind NAME: lists what of this run is still running once a stage has ended: what carries
# the run's name or runs on its X displays (ended here), and what a test user (tessarin-*) started
# since the run began without belonging to another run in progress. Fails when there was any;
# a test user's processes from before the run are only listed.
left_behind() {
    local left ours users older
    left=$(bash tests/e2e/processes.sh --left-by "$run")
    ours=$(sed -n 's/^run //p' <<<"$left")
    users=$(sed -n 's/^user //p' <<<"$left")
    older=$(sed -n 's/^older //p' <<<"$left")
    if [ -n "$older" ]; then
        echo "--- $1: test users' processes from before this run (not ended here):"
        sed 's/^/    /' <<<"$older"
    fi
    if [ -z "$ours$users" ]; then
        echo "--- $1: no process left behind"
        return 0
    fi
    echo "--- $1 left processes behind (PID USER ELAPSED COMMAND):"
    [ -z "$ours" ] || sed 's/^/    /' <<<"$ours"
    [ -z "$users" ] || sed 's/^/    (a test user'"'"'s, not ended here) /' <<<"$users"
    # shellcheck disable=SC2046
    [ -z "$ours" ] || _proc_end_found 5 $(awk '{print $1}' <<<"$ours")
    return 1
}

release() {
    cmake --preset release -DTESSARIN_BUILD_TESTS=ON >/dev/null &&
        cmake --build build -j"$jobs" &&
        ctest --test-dir build -j"$jobs" --output-on-failure --timeout 600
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
