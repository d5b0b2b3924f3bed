#!/usr/bin/env bash
# Runs inside tests/with-xvfb.sh: starts a command as USER (through runuser as root, through sudo
# for root) in a bare environment with HOME as its home folder (HOME/runtime its runtime folder),
# waits until a window of class CLASS shows, holds [Ctrl]+[Alt]+X (the program's close shortcut)
# and checks that the program ended by itself with exit code 0.
#   run_installed.sh USER HOME CLASS COMMAND...
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=../e2e/lib.sh
. "$(dirname "$0")/../e2e/lib.sh"

user=$1 home=$2 class=$3
shift 3
run=(env -i HOME="$home" XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$DISPLAY"
     PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 TESSARIN_PROCS="$TESSARIN_PROCS" "$@")
if [ "$user" != "$(id -un)" ]; then
    if [ "$(id -u)" -eq 0 ]; then
        run=(runuser -u "$user" -- "${run[@]}")
    else
        run=(sudo -u "$user" -- "${run[@]}")
    fi
fi
"${run[@]}" >"$home/out.log" 2>&1 &
pid=$!
proc_track "$pid"
if ! wait_for xdotool search --onlyvisible --class "^$class\$"; then
    cat "$home/out.log" >&2
    fail "no visible window of class $class"
fi
win=$(xdotool search --onlyvisible --class "^$class\$" | head -n1)
note "window $win: $(xprop -id "$win" WM_CLASS WM_NAME | tr '\n' ' ')"
sleep 0.5
hold_keys ctrl+alt+x
wait_for has_ended "$pid" || fail "the program did not end after [Ctrl]+[Alt]+X"
rc=0
wait "$pid" || rc=$?
[ "$rc" -eq 0 ] || { cat "$home/out.log" >&2; fail "the program ended with exit code $rc"; }
