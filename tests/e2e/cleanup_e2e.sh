#!/usr/bin/env bash
# A failed and a timed-out end-to-end test leave nothing behind. The Wayland test's portal run
# (sway, swaybg, PipeWire, the D-Bus-started portals and the program, as the session's user)
# is made to fail on purpose once everything is up (TESSARIN_E2E_FAIL=fail), then to wait there
# until CTest's time-out kills it (TESSARIN_E2E_FAIL=hang); both under a CTest of their own.
# Afterwards no process of theirs runs and no folder or mount of theirs is left.
#   cleanup_e2e.sh WAYLAND_E2E TESSARIN MAKE_DESKTOP_PICTURE PORTAL_PROBE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
skip() { echo "SKIP: $*"; exit 77; }
script=$1 bin=$2 picture=$3 probe=$4

# Everything of the runs below carries this script's name in TESSARIN_PROCS; their folders go
# into a temporary folder of this script's own.
scratch
mkdir "$tmp/ctest" "$tmp/runs"
chmod 755 "$tmp" "$tmp/runs"
_proc_stat $$
since=$_proc_start
cat >"$tmp/ctest/CTestTestfile.cmake" <<EOF
add_test(fails "$script" "$bin" "$picture" 1 "" "$probe")
set_tests_properties(fails PROPERTIES ENVIRONMENT "TESSARIN_E2E_FAIL=fail;TMPDIR=$tmp/runs"
                     TIMEOUT 120 SKIP_RETURN_CODE 77)
add_test(times_out "$script" "$bin" "$picture" 1 "" "$probe")
set_tests_properties(times_out PROPERTIES ENVIRONMENT "TESSARIN_E2E_FAIL=hang;TMPDIR=$tmp/runs"
                     TIMEOUT 45 SKIP_RETURN_CODE 77)
EOF
note "the Wayland portal test, failing and timing out under CTest"
proc_run ctest --test-dir "$tmp/ctest" --output-on-failure >"$tmp/ctest.log" 2>&1 || true
cat "$tmp/ctest.log"
grep -qE 'Test +#[0-9]+: fails .*Skipped' "$tmp/ctest.log" && skip "the Wayland session cannot run here"
grep -qE 'Test +#[0-9]+: fails .*Failed' "$tmp/ctest.log" || fail "the failing run did not fail"
grep -q 'deliberate failure' "$tmp/ctest.log" || fail "the failing run failed before everything was up"
grep -qE 'Test +#[0-9]+: times_out .*Timeout' "$tmp/ctest.log" || fail "the hanging run did not time out"
grep -q 'waiting for the time-out' "$tmp/ctest.log" || fail "the hanging run ended before everything was up"

# Leftovers: processes that carry this script's name, or that the session's user started since
# this script began; the runs' folders and mounts.
session_user=$(id -un)
[ "$(id -u)" -eq 0 ] && session_user=tessarin-e2e
left() {
    local pid
    {
        _proc_carrying "$_proc_state"
        for pid in $(ps -o pid= -u "$session_user"); do
            if _proc_stat "$pid" && [ "$_proc_start" -ge "$since" ]; then echo "$pid"; fi
        done
    } | sort -un | while read -r pid; do
        [[ " $(_proc_spared | tr '\n' ' ') " == *" $pid "* ]] && continue
        _proc_gone "$pid" && continue
        # Another developer's test by the same user carries another run's name.
        if [ "$(stat -c %U "/proc/$pid" 2>/dev/null)" = "$session_user" ] &&
            tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -q '^TESSARIN_PROCS=' &&
            ! grep -qzsF "$_proc_state" "/proc/$pid/environ"; then
            continue
        fi
        ps -o pid=,user=,etime=,args= -p "$pid" | cut -c1-160
    done
}
# The guards of the killed run clean up within a few seconds.
nothing_left() { [ -z "$(left)" ]; }
wait_for nothing_left || true
processes=$(left)
mounts=$(awk -v d="$tmp/" 'index($5, d) == 1 {print $5}' /proc/self/mountinfo)
folders=$(ls -A "$tmp/runs")
note "left afterwards: processes: ${processes:-none}; mounts: ${mounts:-none}; folders: ${folders:-none}"
[ -z "$processes" ] || fail "processes left: $processes"
[ -z "$mounts" ] || fail "mounts left: $mounts"
[ -z "$folders" ] || fail "folders left in $tmp/runs: $folders"
echo "PASS nothing left after a failure and a time-out"
