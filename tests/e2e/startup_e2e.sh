#!/usr/bin/env bash
# End to end: the program starts as a 150 x 60 tool bar, switches the keyboard bell off, and
# closing it through "X" writes the settings file beside the executable.
#   startup_e2e.sh TESSARIN
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
bin=$1

xset b 50
start_tessarin "$bin"

window_geometry "$WIN"
note "tool bar ${GWIDTH}x${GHEIGHT} at ${GX},${GY}"
# Without a window manager the window has no frame: its client area is its whole outer size.
[ "$GWIDTH" = 150 ] && [ "$GHEIGHT" = 60 ] || fail "tool bar is ${GWIDTH}x${GHEIGHT}, want 150x60"
[ "$(xdotool getwindowname "$WIN")" = Tessarin ] || fail "caption"

bell=$(xset q | awk '/bell percent/ {print $3}')
[ "$bell" = 0 ] || fail "bell percent is $bell, want 0"

screenshot "$WORK/shot.png"
$IM_CONVERT "$WORK/shot.png" -crop "150x60+$GX+$GY" +repage "$WORK/toolbar.png"
[ -n "${TOOLBAR_SHOT:-}" ] && cp "$WORK/toolbar.png" "$TOOLBAR_SHOT"

[ ! -e "$WORK/Tessarin.ini" ] || fail "settings file written before any close"
note "close through X"
click_at $((GX + 70)) $((GY + 10))
wait_for sh -c "! kill -0 $PID" || fail "the program did not end"
[ -f "$WORK/Tessarin.ini" ] || fail "no settings file after closing"
grep -q '^color=-16776961' "$WORK/Tessarin.ini" || { cat "$WORK/Tessarin.ini"; fail "settings content"; }
grep -q '^clos=X' "$WORK/Tessarin.ini" || fail "settings content"
bell=$(xset q | awk '/bell percent/ {print $3}')
[ "$bell" = 0 ] || fail "bell switched back on after exit ($bell)"
echo "PASS startup"
