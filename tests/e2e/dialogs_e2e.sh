#!/usr/bin/env bash
# End to end, under a window manager: "A" opens the About window; a frame colour chosen in its
# list colours the selection frame; its button opens the shortcut window, where the minimise
# action gets the letter M and the letters another colour; the shortcuts wait while a dialog is
# open, the new letter works as soon as the dialogs are closed, and "X" writes it all to the
# settings file.
#   dialogs_e2e.sh TESSARIN
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
bin=$1

scratch

start_tessarin "$bin"
xdotool windowmove "$WIN" 300 200
sleep 0.3
window_geometry "$WIN"
tbX=$GX; tbY=$GY

# The tool bar's outer size is 150 x 60, frame included: its client area is smaller.
tool_bar_shown() { window_geometry "$WIN"; [ "$GWIDTH" -le 150 ] && [ "$GHEIGHT" -le 60 ]; }
tool_bar_shown || fail "tool bar is ${GWIDTH}x${GHEIGHT}"

# find_window NAME -> sets DLG and its client area DX DY (xwininfo, frame excluded)
find_window() {
    wait_for xdotool search --onlyvisible --name "$1" || return 1
    DLG=$(xdotool search --onlyvisible --name "$1" | head -n1)
    window_geometry "$DLG"
    DX=$GX; DY=$GY
}
shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
gone() { ! shown "$1"; }
# close_window WIN: the window manager's close (WM_DELETE_WINDOW), as the close box does
close_window() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowactivate "$1"
    xdotool key alt+F4
}
# pick_from_list X Y NAME: opens the colour list at the point and picks the entry by typing it
pick_from_list() {
    click_at "$1" "$2"
    sleep 0.4
    xdotool type --delay 50 "$3"
    sleep 0.2
    xdotool key Return
    sleep 0.3
}

note "\"A\" opens the About window"
click_at $((tbX + 30)) $((tbY + 10))
find_window '^about Tessarin $' || fail "no About window"
ABOUT=$DLG; aX=$DX; aY=$DY
window_geometry "$ABOUT"
[ "${GWIDTH}x${GHEIGHT}" = 625x536 ] || fail "About window is ${GWIDTH}x${GHEIGHT}"

note "the shortcuts wait while the About window is open"
hold_keys ctrl alt g
sleep 0.2
tool_bar_shown || fail "[Ctrl]+[Alt]+G acted under the About window"
shown '^about Tessarin $' || fail "the About window went away"

note "frame colour Gold"
pick_from_list $((aX + 435 + 88)) $((aY + 8 + 11)) Gold

note "\"ショートカットキー変更\" opens the shortcut window"
click_at $((aX + 435 + 68)) $((aY + 38 + 11))
find_window 'ショートカットキー設定$' || fail "no shortcut window"
KEYS=$DLG; kX=$DX; kY=$DY
window_geometry "$KEYS"
[ "${GWIDTH}x${GHEIGHT}" = 350x380 ] || fail "shortcut window is ${GWIDTH}x${GHEIGHT}"

note "minimise gets M, letters in Red"
# minimiseActionRadio inside lettersPanel (17, 33) at (8, 67); M is letter button 26 inside letterColourPanel (17, 194) at
# (183, 60); the letters' colour list at (116, 297).
click_at $((kX + 17 + 8 + 8)) $((kY + 33 + 67 + 9))
click_at $((kX + 17 + 183 + 12)) $((kY + 194 + 60 + 12))
pick_from_list $((kX + 116 + 85)) $((kY + 297 + 11)) Red
screenshot "$tmp/keys.png"

note "close both windows"
close_window "$KEYS"
wait_for gone 'ショートカットキー設定$' || fail "the shortcut window stays open"
shown '^about Tessarin $' || fail "the About window closed with the shortcut window"
close_window "$ABOUT"
wait_for gone '^about Tessarin $' || fail "the About window stays open"

note "[Ctrl]+[Alt]+S no longer minimises, [Ctrl]+[Alt]+M does"
hold_keys ctrl alt s
sleep 0.2
is_minimised "$WIN" && fail "[Ctrl]+[Alt]+S still minimises"
hold_keys ctrl alt m
wait_for is_minimised "$WIN" || { xprop -id "$WIN" _NET_WM_STATE WM_STATE; fail "[Ctrl]+[Alt]+M did not minimise"; }

note "back to the tool bar"
xdotool windowactivate --sync "$WIN" 2>/dev/null || xdotool windowactivate "$WIN"
wait_for sh -c "! xprop -id $WIN _NET_WM_STATE | grep -q HIDDEN" || fail "the tool bar did not come back"
sleep 0.3
note "the selection frame is Gold"
window_geometry "$WIN"
click_at $((GX + 10)) $((GY + 10))
wait_for is_size "$WIN" 1920x1080 || fail "\"G\" did not enter capture mode"
sleep 0.5
screenshot "$tmp/capture.png"
gold=$($IM_CONVERT "$tmp/capture.png" -alpha off -fill black +opaque '#FFD700' -fill white \
    -opaque '#FFD700' -format '%[fx:round(mean*w*h)]' info:)
[ "$gold" -ge 200 ] || fail "only $gold gold pixels in capture mode, want the frame's edge"
xdotool key Escape
wait_for tool_bar_shown || fail "[Esc] did not bring the tool bar back"

note "close through \"X\""
window_geometry "$WIN"
click_at $((GX + 70)) $((GY + 10))
wait_for has_ended "$PID" || fail "the program did not end"
ini=$WORK/Tessarin.ini
[ -f "$ini" ] || fail "no settings file"
for want in 'color=-10496' 'fontcolor=-65536' 'chap=G' 'mini=M' 'clos=X'; do
    tr -d '\r' <"$ini" | grep -qx "$want" || { cat "$ini"; fail "settings file lacks $want"; }
done
echo "PASS dialogs"
