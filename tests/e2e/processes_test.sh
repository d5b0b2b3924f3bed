#!/usr/bin/env bash
# processes.sh ends a tracked process with its family: the children below it, also one that
# cleared its environment (env -i: no TESSARIN_PROCS for the scan at the end), and, for a
# process that leads a group of its own, what a double fork left in that group. Never this
# script, its group or what is above it. And desktop_session.sh sweeps the stale users of every
# desktop it makes users for.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=processes.sh
. "$here/processes.sh"
fail() {
    echo "FAIL: $*" >&2
    # What escaped goes by number: only the sleeps this test started carry its mark.
    local left
    left=$(running)
    # shellcheck disable=SC2086
    [ -z "$left" ] || kill $left 2>/dev/null || true
    exit 1
}

# Durations no other process uses: the processes are found by them.
mark=1000.$$
running() { pgrep -f "sleep $mark" || true; }
wait_up() {
    local _
    for _ in $(seq 1 100); do
        [ "$(running | wc -l)" -ge "$1" ] && return 0
        sleep 0.05
    done
    fail "the processes did not start: $(running | tr '\n' ' ')"
}

# In this script's own group: the children below it.
bash -c "env -i sleep ${mark}1 & env -i sleep ${mark}2 & wait" &
own=$!
proc_track --grace 2 "$own"
wait_up 2
proc_end "$own"
[ -z "$(running)" ] || fail "children of a tracked process outlived it: $(running | tr '\n' ' ')"

# A group of its own: a double fork's orphan stays in the group, no longer below it.
setsid bash -c "(env -i sleep ${mark}3 &); env -i sleep ${mark}4 & wait" &
leader=$!
proc_track --grace 2 "$leader"
wait_up 2
proc_end "$leader"
[ -z "$(running)" ] || fail "a tracked group's processes outlived it: $(running | tr '\n' ' ')"

# The stale users of killed runs: every desktop's name (tessarin-DESKTOP-PID) is swept.
pattern=$(sed -n "s/.*grep -E '\(\^tessarin-[^']*\)'.*/\1/p" "$here/desktop_session.sh")
[ -n "$pattern" ] || fail "no stale-user pattern found in desktop_session.sh"
for desktop in $(sed -n 's/^ *\([a-z]*\)) needs=.*/\1/p' "$here/desktop_session.sh"); do
    grep -qE "$pattern" <<<"tessarin-$desktop-12345" ||
        fail "stale users of $desktop sessions (tessarin-$desktop-N) are never removed"
done
echo "PASS"
