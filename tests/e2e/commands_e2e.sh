#!/usr/bin/env bash
# End to end on X11 under openbox: `tessarin --capture`, `--minimise` and `--quit` act on the
# running program as its shortcuts do and say what they did; one the program cannot carry out
# now fails with the reason; a second start (a portable copy elsewhere too) brings the running
# tool bar forward instead of opening another; without a running program a command fails and
# says so; without a private runtime folder there is no socket.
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
other=$(mktemp -d)
proc_folder "$other"
display=${DISPLAY#*:}
socket=$XDG_RUNTIME_DIR/tessarin-x11-${display%%.*}.socket
wait_for test -S "$socket" || fail "the program does not listen at $socket"
read -r SW SH < <(xdpyinfo | awk '/dimensions:/ {split($2, a, "x"); print a[1], a[2]}')

note "--capture"
"$WORK/tessarin" --capture >"$WORK/cmd.log" || fail "--capture was not delivered"
grep -q 'capture mode started' "$WORK/cmd.log" || fail "--capture did not say what it did"
wait_for is_size "$WIN" "${SW}x${SH}" || fail "capture mode did not go full screen"
# In capture mode the commands wait, as the shortcuts do, and say so.
if "$WORK/tessarin" --quit 2>"$WORK/err.log"; then fail "--quit in capture mode succeeded"; fi
grep -q 'capture mode' "$WORK/err.log" || fail "--quit in capture mode gave no reason"
sleep 0.5
! has_ended "$PID" || fail "--quit closed the program in capture mode"
xdotool key --window "$WIN" Escape
wait_for is_outer_size "$WIN" 150x60 || fail "[Esc] did not return to the tool bar"

note "--minimise"
"$WORK/tessarin" --minimise || fail "--minimise was not delivered"
wait_for is_minimised "$WIN" || fail "--minimise did not minimise"

note "a second start brings the minimised tool bar back"
"$WORK/tessarin" >"$WORK/second.log" 2>&1 || fail "the second start failed: $(cat "$WORK/second.log")"
[ "$(wc -l <"$WORK/second.log")" = 1 ] || fail "the second start said more than one line"
grep -q 'already running' "$WORK/second.log" || fail "the second start gave no note"
wait_for eval '! is_minimised "$WIN"' || fail "the second start did not restore the tool bar"
wait_for eval '[ "$(xdotool getactivewindow)" = "$WIN" ]' || fail "the tool bar is not active"
# A portable copy in another folder finds the same program; one tool bar all along.
cp "$bin" "$other/tessarin"
xdotool windowminimize "$WIN"
wait_for is_minimised "$WIN" || fail "the window manager did not minimise the tool bar"
(cd "$other" && ./tessarin) >"$WORK/copy.log" 2>&1 || fail "the copy's start failed"
wait_for eval '! is_minimised "$WIN"' || fail "the copy's start did not restore the tool bar"
[ "$(xdotool search --all --onlyvisible --name '^Tessarin$' | wc -l)" = 1 ] ||
    fail "more than one tool bar"
[ ! -e "$other/Tessarin.ini" ] || fail "the copy wrote settings"

note "--quit"
[ ! -e "$WORK/Tessarin.ini" ] || fail "settings written before the close"
"$WORK/tessarin" --quit || fail "--quit was not delivered"
wait_for has_ended "$PID" || fail "--quit did not close the program"
[ -s "$WORK/Tessarin.ini" ] || fail "no settings file written at the close"
if "$WORK/tessarin" --minimise 2>"$WORK/err.log"; then fail "a command without a program succeeded"; fi
grep -q 'no running Tessarin' "$WORK/err.log" || fail "a command without a program said nothing"

note "no private runtime folder, no socket"
# XDG_RUNTIME_DIR open to others, and Qt's own fallback in TMPDIR taken by a file: Qt gives no
# runtime folder at all, and the socket must not go to the shared temporary folder instead.
chmod 755 "$XDG_RUNTIME_DIR"
touch "$other/runtime-$(id -un)"
start_tessarin "$bin" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" TMPDIR="$other"
sleep 0.5
[ -z "$(find "$XDG_RUNTIME_DIR" "$other" -type s)" ] || fail "a socket where others can reach it"
[ "$(grep -c 'commands and the one-program rule are off' "$WORK/out.log")" = 1 ] ||
    fail "the program did not say once that commands are off: $(cat "$WORK/out.log")"
echo PASS
