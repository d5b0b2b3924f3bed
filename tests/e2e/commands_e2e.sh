#!/usr/bin/env bash
# End to end on X11 under openbox: `tessarin --capture`, `--minimise` and `--quit` act on the
# running program as its shortcuts do; without a running program a command fails and says so.
#   commands_e2e.sh TESSARIN
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
bin=$1

# A private runtime folder: the program's socket lives there, apart from other runs.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
proc_folder "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
start_tessarin "$bin" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR"
wait_for test -S "$XDG_RUNTIME_DIR/tessarin.socket" || fail "the program does not listen"
read -r SW SH < <(xdpyinfo | awk '/dimensions:/ {split($2, a, "x"); print a[1], a[2]}')

note "--capture"
"$WORK/tessarin" --capture || fail "--capture was not delivered"
wait_for is_size "$WIN" "${SW}x${SH}" || fail "capture mode did not go full screen"
# In capture mode the commands wait, as the shortcuts do.
"$WORK/tessarin" --quit || fail "--quit was not delivered"
sleep 0.5
! has_ended "$PID" || fail "--quit closed the program in capture mode"
xdotool key --window "$WIN" Escape
wait_for is_outer_size "$WIN" 150x60 || fail "[Esc] did not return to the tool bar"

note "--minimise"
"$WORK/tessarin" --minimise || fail "--minimise was not delivered"
wait_for is_minimised "$WIN" || fail "--minimise did not minimise"

note "--quit"
[ ! -e "$WORK/Tessarin.ini" ] || fail "settings written before the close"
"$WORK/tessarin" --quit || fail "--quit was not delivered"
wait_for has_ended "$PID" || fail "--quit did not close the program"
[ -s "$WORK/Tessarin.ini" ] || fail "no settings file written at the close"
if "$WORK/tessarin" --minimise 2>"$WORK/err.log"; then fail "a command without a program succeeded"; fi
grep -q 'no running Tessarin' "$WORK/err.log" || fail "a command without a program said nothing"
echo PASS
