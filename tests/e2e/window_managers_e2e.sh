#!/usr/bin/env bash
# End to end under a desktop's window manager: the tool bar's outer size (client plus the
# manager's frame) and its outer corner stay exactly as they were through capture round trips,
# a drag by the user, [Esc] and the context menu's return in the tool bar state, and a minimise
# and restore. The capture keys reach the capture window although another program had the
# focus, [F1] copies the framed region, the hints show while that program is active, and after
# the round trips the tool bar looks as it did at start.
#   window_managers_e2e.sh TESSARIN SHOW_PICTURE WM
# WM: openbox, xfwm4, kwin or mutter, already running (tests/with-xvfb.sh --wm=WM).
# TESSARIN_WM_SHOT=FILE keeps a picture of the tool bar after the round trips.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
bin=$1
show=$2
wm=$3
round_trips=10

# The least client height each manager allows beside the 21-pixel button row, as a multiple of
# its frame's height: kwin never lets a framed client be lower than its frame (top plus bottom).
case "$wm" in
    openbox | xfwm4 | mutter) frame_bound=0 ;;
    kwin) frame_bound=1 ;;
    *) fail "unknown window manager $wm" ;;
esac

scratch

# Another program the user works in, under the tool bar: its known picture is what the first
# capture freezes.
"$show" 600 300 900 600 window &
proc_track $!
wait_for xdotool search --onlyvisible --classname '^show_picture$' || fail "no picture window"
PAINTER_WIN=$(xdotool search --onlyvisible --classname '^show_picture$' | head -n1)
sleep 0.5
screenshot "$tmp/ref.png"

focus_painter() {
    xdotool windowactivate --sync "$PAINTER_WIN" >/dev/null 2>&1 || xdotool windowactivate "$PAINTER_WIN"
    wait_for sh -c "[ \"\$(xdotool getwindowfocus)\" = $PAINTER_WIN ]" ||
        fail "the picture window did not get the focus"
}
framed() { xprop -id "$WIN" _NET_FRAME_EXTENTS | grep -q '= '; }
# at_outer X Y W H: the tool bar is framed and its outer geometry is exactly that
at_outer() { framed && outer_geometry "$WIN" && [ "$OX $OY $OW $OH" = "$*" ]; }
expect_outer() {  # expect_outer WHAT X Y W H
    local what=$1
    shift
    wait_for at_outer "$@" || fail "$what: outer ${OW}x${OH}+${OX}+${OY}, want ${3}x${4}+${1}+${2}"
}
full_screen() { is_size "$WIN" 1920x1080 && [ "$GX,$GY" = 0,0 ]; }
# The program's visible windows (the tool bar or capture window, and any message, dialog,
# menu or hint); window managers' own windows can carry any process id, so the class is read.
ours() { xdotool search --onlyvisible --classname '^tessarin$' 2>/dev/null | wc -l; }
ours_are() { [ "$(ours)" "$@" ]; }
hint_shown() {
    local w
    for w in $(xdotool search --onlyvisible --classname '^tessarin$' 2>/dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP && return 0
    done
    return 1
}
client_picture() {  # client_picture OUT: the tool bar's client area as on the screen
    window_geometry "$WIN"
    screenshot "$tmp/screen.png"
    crop_of "$tmp/screen.png" "${GWIDTH}x${GHEIGHT}+${GX}+${GY}" "$1"
}

start_tessarin "$bin"
wait_for framed || fail "the window manager did not frame the tool bar"
sleep 0.5
outer_geometry "$WIN"
frame_h=$((FT + FB))
want_w=150
want_h=$((frame_h + 21))
[ "$want_h" -lt 60 ] && want_h=60
[ "$frame_bound" = 1 ] && [ $((2 * frame_h)) -gt "$want_h" ] && want_h=$((2 * frame_h))
note "$wm: frame $FL $FR $FT $FB, outer ${OW}x${OH}+${OX}+${OY}, want ${want_w}x${want_h}"
[ "$OW $OH" = "$want_w $want_h" ] || fail "outer size at start ${OW}x${OH}, want ${want_w}x${want_h}"
start=("$OX" "$OY" "$OW" "$OH")

note "a hint shows on hover while the other program is active"
focus_painter
xdotool mousemove --sync 5 5
sleep 0.3
client_picture "$tmp/start.png"
window_geometry "$WIN"
xdotool mousemove --sync $((GX + 10)) $((GY + 10))
sleep 0.2
xdotool mousemove --sync $((GX + 11)) $((GY + 10))
wait_for hint_shown || fail "no hint over G while another program is active"
xdotool mousemove --sync 5 5
wait_for ours_are -eq 1 || fail "the hint stays"

# round_trip OUTER...: from the other program, [Ctrl]+[Alt]+G; [F1] copies (its message closed
# with Return), [Esc] returns; the tool bar is then exactly at OUTER
round_trip() {
    focus_painter
    hold_keys ctrl alt g
    wait_for full_screen || fail "no full-screen capture window"
    wait_for sh -c "[ \"\$(xdotool getwindowfocus)\" = $WIN ]" ||
        fail "the capture window has no keyboard focus"
    sleep 0.2
    xdotool key F1
    wait_for ours_are -ge 2 || fail "[F1] showed no message"
    if [ "${1:-}" = with_f2 ]; then
        # The frame starts 15 pixels right of and below the tool bar's outer corner.
        xclip -selection clipboard -t image/png -o >"$tmp/clip.png" || fail "no picture copied"
        crop_of "$tmp/ref.png" "70x70+$((OX + 15))+$((OY + 15))" "$tmp/want.png"
        if ! same_picture "$tmp/clip.png" "$tmp/want.png"; then
            keep_pictures "$wm" "$tmp/clip.png" "$tmp/want.png" "$tmp/ref.png"
            fail "[F1] copied another region"
        fi
    fi
    xdotool key Return
    wait_for ours_are -eq 1 || fail "the message did not close"
    if [ "${1:-}" = with_f2 ]; then
        shift
        xdotool key F2
        wait_for ours_are -ge 2 || fail "[F2] opened no save dialog"
        sleep 0.3
        xdotool key Escape
        wait_for ours_are -eq 1 || fail "the save dialog did not close"
        wait_for sh -c "[ \"\$(xdotool getwindowfocus)\" = $WIN ]" || fail "focus not back"
    fi
    xdotool key Escape
    expect_outer "after a round trip" "$@"
}

note "$round_trips round trips"
round_trip with_f2 "${start[@]}"
for _ in $(seq 2 $round_trips); do round_trip "${start[@]}"; done
xdotool mousemove --sync 5 5
sleep 0.5
client_picture "$tmp/after.png"
same_picture "$tmp/start.png" "$tmp/after.png" || fail "the tool bar looks different after the round trips"
if [ -n "${TESSARIN_WM_SHOT:-}" ]; then
    screenshot "$tmp/screen.png"
    crop_of "$tmp/screen.png" "$((OW + 40))x$((OH + 40))+$((OX - 20))+$((OY - 20))" "$TESSARIN_WM_SHOT"
fi

note "drag by the title bar"
# As a hand does it: press, a pause, a few steps, a pause, release. A window manager that is
# busy (xfwm4 under load) may take the press late and see no drag: then the user drags again.
drag_title_bar() {
    outer_geometry "$WIN"
    local x=$((OX + 60)) y=$((OY + FT / 2)) step
    xdotool mousemove --sync "$x" "$y"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    for step in 1 2 3 4 5; do
        xdotool mousemove --sync $((x + step * 40)) $((y + step * 26))
        sleep 0.05
    done
    sleep 0.2
    xdotool mouseup 1
}
moved() { outer_geometry "$WIN" && [ "$OX $OY" != "${start[0]} ${start[1]}" ]; }
drag_title_bar
wait_for moved || { drag_title_bar && wait_for moved; } || fail "the drag did not move the tool bar"
sleep 0.3
outer_geometry "$WIN"
[ "$OW $OH" = "$want_w $want_h" ] || fail "outer size after the drag ${OW}x${OH}"
dragged=("$OX" "$OY" "$OW" "$OH")
note "dragged to ${OX},${OY}"
round_trip "${dragged[@]}"

note "[Esc] and the context menu's return in the tool bar state"
xdotool windowactivate --sync "$WIN" >/dev/null 2>&1 || xdotool windowactivate "$WIN"
wait_for sh -c "[ \"\$(xdotool getwindowfocus)\" = $WIN ]" || fail "the tool bar has no focus"
xdotool key Escape
sleep 0.5
expect_outer "[Esc] in the tool bar state" "${dragged[@]}"
window_geometry "$WIN"
# The small picture lies below the 21-pixel button row.
xdotool mousemove --sync $((GX + 75)) $((GY + 21 + (GHEIGHT - 21) / 2)) click 3
wait_for ours_are -ge 2 || fail "no context menu over the small picture"
xdotool key Up Return
sleep 0.5
expect_outer "the context menu's return" "${dragged[@]}"

note "minimise and restore"
focus_painter
hold_keys ctrl alt s
wait_for is_minimised "$WIN" || fail "[Ctrl]+[Alt]+S did not minimise"
xdotool windowactivate "$WIN" 2>/dev/null || true
wait_for sh -c "! { xprop -id $WIN _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }" || fail "not restored"
expect_outer "after minimise and restore" "${dragged[@]}"
round_trip "${dragged[@]}"

stop_tessarin
echo "PASS $wm"
