#!/usr/bin/env bash
# End to end: the framing helpers of capture mode in the real program.
#   framing_e2e.sh TESSARIN SHOW_PICTURE [SCALE]
# Another program's plain window stands at a known spot over a known picture. In capture mode a
# hover outlines it and a click frames it: [F1] copies exactly its pixels as the screen showed
# them (under a window manager its frame, decorations included). While the mouse button is held
# the loupe shows on the screen, yet [F1] copies only the picture. The region is kept across a
# restart: [R] frames it again. SCALE (1 or 2) runs the program at that display scale.
# TESSARIN_E2E_SHOTS=FOLDER keeps the screenshots: the outline, the loupe, the frame from [R].
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
bin=$1
show=$2
scale=${3:-1}
envs=()
[ "$scale" = 1 ] || envs=(QT_SCALE_FACTOR="$scale")
shots=${TESSARIN_E2E_SHOTS:-}

scratch
read -r SW SH < <(xdpyinfo | awk '/dimensions:/ {split($2, a, "x"); print a[1], a[2]}')
managed=()
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && managed=(managed)

# The desktop: a known picture over the whole screen; on it, the program the user works in.
"$show" 0 0 "$SW" "$SH" "${managed[@]}" &
proc_track $!
sleep 1
"$show" 600 300 401 251 window &
target_pid=$!
proc_track "$target_pid"
target_shown() {
    TARGET=$(xdotool search --onlyvisible --pid "$target_pid" 2>/dev/null | head -n1)
    [ -n "$TARGET" ] || return 1
    [ "${#managed[@]}" = 0 ] || xprop -id "$TARGET" _NET_FRAME_EXTENTS | grep -q '= '
}
wait_for target_shown || fail "no target window"
sleep 0.7
target_shown
outer_geometry "$TARGET"
target="${OW}x${OH}+${OX}+${OY}"
note "the target window shows at $target (frame $FL $FR $FT $FB)"

times() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%d", a * b }'; }

# enter_capture: "G" on the tool bar, then the full-screen frozen picture; ref.png is the
# frozen picture as it shows with the pointer parked in a corner, away from the window (the
# window manager draws the window's title bar as active once the tool bar has hidden).
enter_capture() {
    window_geometry "$WIN"
    click_at $((GX + $(times 10 "$scale"))) $((GY + $(times 10 "$scale")))
    full_screen() { window_geometry "$WIN" && [ "$GWIDTH" = "$SW" ] && [ "$GHEIGHT" = "$SH" ]; }
    wait_for full_screen || fail "no full-screen capture window"
    xdotool mousemove --sync $((SW - 120)) $((SH - 100))
    sleep 0.7
    screenshot "$tmp/ref.png"
}
# copies_target WHAT: [F1] puts exactly the target window's pixels on the clipboard
copies_target() {
    xdotool key F1
    sleep 0.5
    xclip -selection clipboard -t image/png -o >"$tmp/clip.png" || fail "$1: nothing copied"
    crop_of "$tmp/ref.png" "$target" "$tmp/want.png"
    same_picture "$tmp/clip.png" "$tmp/want.png" || fail "$1: the copy is not the window's pixels"
}
keep_shot() { [ -z "$shots" ] || screenshot "$shots/$1"; }

start_tessarin "$bin" "${envs[@]}"
xdotool windowmove --sync "$WIN" 40 40 || xdotool windowmove "$WIN" 40 40
sleep 0.5
enter_capture

note "hover over the window outlines it; a click frames it"
cx=$((OX + OW / 2)); cy=$((OY + OH / 2))
xdotool mousemove --sync $((cx - 20)) "$cy"
xdotool mousemove --sync "$cx" "$cy"
sleep 0.3
screenshot "$tmp/hover.png"
keep_shot outline.png
crop_of "$tmp/hover.png" "$target" "$tmp/a.png"
crop_of "$tmp/ref.png" "$target" "$tmp/b.png"
! same_picture "$tmp/a.png" "$tmp/b.png" 2>/dev/null || fail "no outline over the window"
xdotool click 1
sleep 0.3
copies_target "a click on the window"
xdotool key Return
sleep 0.3

note "the loupe shows while the button is held, and is not in the copy"
xdotool mousemove --sync "$cx" "$cy" mousedown 1
sleep 0.4
screenshot "$tmp/held.png"
keep_shot loupe.png
crop_of "$tmp/held.png" "$target" "$tmp/a.png"
! same_picture "$tmp/a.png" "$tmp/b.png" 2>/dev/null || fail "no loupe on the screen"
copies_target "[F1] with the loupe over the frame"
xdotool mouseup 1
xdotool key Return
sleep 0.3
xdotool key Escape
sleep 0.5

note "[R] after a restart"
folder=$WORK
hold_keys ctrl alt x
wait_for has_ended "$PID" || fail "[Ctrl]+[Alt]+X did not end the program"
grep -q "^lastRegion=$OX,$OY,$OW,$OH" "$folder/Tessarin.ini" ||
    { cat "$folder/Tessarin.ini"; fail "the region is not in the settings file"; }
(cd "$folder" && exec env "${envs[@]}" ./tessarin >"$folder/out.log" 2>&1) &
PID=$!
wait_for xdotool search --all --onlyvisible --pid "$PID" --name '^Tessarin$' || fail "no tool bar"
WIN=$(xdotool search --all --onlyvisible --pid "$PID" --name '^Tessarin$' | head -n1)
sleep 0.5
xdotool windowmove --sync "$WIN" 40 40 || xdotool windowmove "$WIN" 40 40
sleep 0.5
enter_capture
xdotool key r
sleep 0.3
keep_shot last-region.png
copies_target "[R] after a restart"
xdotool key Return
sleep 0.3
xdotool key Escape
stop_tessarin
echo "PASS framing (scale $scale${managed:+, window manager})"
