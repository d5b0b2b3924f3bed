#!/usr/bin/env bash
# End to end: the global shortcuts [Ctrl]+[Alt]+letter act while another window has the focus,
# and the camera marker trails the pointer in capture mode.
#   shortcuts_e2e.sh TESSARIN SHOW_PICTURE SCENARIO
# SCENARIO:
#   keys     no window manager: chords that must do nothing, G enters capture mode, the marker
#            follows the pointer, [Esc] returns, X closes and writes the settings file
#   wm       openbox: S minimises, X closes the minimised program
#   wm_after_capture  openbox: after a round trip through capture mode, S still minimises and
#            the window stays minimised
#   letters  letters from the settings file (Q for capture mode, and a lower-case q) replace G
#   two      two monitors, the second one lower than the first: the marker on the second one,
#            then that monitor goes away and the shortcuts still work ([Shift] held too)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
bin=$1
show=$2
scenario=$3
marker_png="$here/../../resources/marker-camera.png"

read -r SW SH < <(xdpyinfo | awk '/dimensions:/ {split($2, a, "x"); print a[1], a[2]}')
scratch

# A known picture over the whole screen: the window that holds the focus while the chords are
# pressed, and the background the marker is checked against.
start_painter() {
    local managed=()
    [ "$scenario" != "${scenario#wm}" ] && managed=(managed)
    "$show" 0 0 "$SW" "$SH" "${managed[@]}" &
    proc_track $!
    wait_for xdotool search --onlyvisible --classname '^show_picture$' || fail "no picture window"
    PAINTER_WIN=$(xdotool search --onlyvisible --classname '^show_picture$' | head -n1)
    sleep 0.5
    screenshot "$tmp/ref.png"
}

# Gives the keyboard focus to the picture window, away from the program.
focus_elsewhere() {
    if [ "$scenario" != "${scenario#wm}" ]; then
        xdotool windowactivate --sync "$PAINTER_WIN" 2>/dev/null || xdotool windowactivate "$PAINTER_WIN"
    else
        xdotool windowfocus --sync "$PAINTER_WIN"
    fi
    wait_for sh -c "[ \"\$(xdotool getwindowfocus)\" = $PAINTER_WIN ]" ||
        fail "the picture window did not get the focus"
}

tool_bar_shown() { is_size "$WIN" 150x60; }
# Under a window manager the 150 x 60 include the frame.
tool_bar_small() { window_geometry "$WIN"; [ "$GWIDTH" -le 150 ] && [ "$GHEIGHT" -le 60 ]; }
capture_shown() { is_size "$WIN" "$1"; }

# expect_nothing KEY...: the chord leaves the tool bar as it is
expect_nothing() {
    hold_keys "$@"
    sleep 0.2
    tool_bar_shown || fail "[$*] changed the tool bar to ${GWIDTH}x${GHEIGHT}"
    has_ended "$PID" && fail "[$*] ended the program"
    return 0
}

# marker_at X Y: the camera picture is drawn at pointer (X, Y) + (20, 20) over the frozen
# picture: it is centred in a 48 x 48 label (offset 1, 8) that the 48 x 44 panel cuts.
marker_at() {
    local x=$(($1 + 20)) y=$(($2 + 20))
    screenshot "$tmp/shot.png"
    crop_of "$tmp/shot.png" "48x44+$x+$y" "$tmp/marker-got.png"
    $IM_CONVERT "$tmp/ref.png" -crop "48x44+$x+$y" +repage "$marker_png" -geometry +1+8 \
        -compose over -composite -alpha off "$tmp/marker-want.png"
    # Qt and ImageMagick may round the blend of the camera's soft edge differently.
    local diff
    diff=$($IM_COMPARE -metric AE -fuzz 2% "$tmp/marker-got.png" "$tmp/marker-want.png" null: 2>&1 ||
        true)
    [ "$diff" = 0 ] || { echo "marker at $x,$y: $diff pixels differ" >&2; return 1; }
}

# The marker's old place shows the frozen picture again.
no_marker_at() {
    local x=$(($1 + 20)) y=$(($2 + 20))
    screenshot "$tmp/shot.png"
    crop_of "$tmp/shot.png" "48x44+$x+$y" "$tmp/a.png"
    crop_of "$tmp/ref.png" "48x44+$x+$y" "$tmp/b.png"
    same_picture "$tmp/a.png" "$tmp/b.png"
}

write_settings() {  # write_settings LINE...: the settings file beside the copy, before start
    printf '%s\r\n' "$@" >"$WORKDIR/Tessarin.ini"
}

# start_in_folder: start_tessarin, but in a folder prepared beforehand
start_in_folder() {
    local bin_copy=$WORKDIR/tessarin
    cp "$bin" "$bin_copy"
    (cd "$WORKDIR" && exec ./tessarin >"$WORKDIR/out.log" 2>&1) &
    PID=$!
    proc_track "$PID"
    WORK=$WORKDIR
    wait_for xdotool search --onlyvisible --pid "$PID" --name '^Tessarin$' || fail "no tool bar window"
    WIN=$(xdotool search --onlyvisible --pid "$PID" --name '^Tessarin$' | head -n1)
    sleep 0.5
}

close_with_chord() {
    focus_elsewhere
    hold_keys ctrl alt x
    wait_for has_ended "$PID" || fail "[Ctrl]+[Alt]+X did not end the program"
    [ -f "$WORK/Tessarin.ini" ] || fail "no settings file after [Ctrl]+[Alt]+X"
}

start_painter
case "$scenario" in
keys)
    start_tessarin "$bin"
    xdotool windowmove "$WIN" 300 200
    wait_for tool_bar_shown || fail "no tool bar"
    focus_elsewhere
    note "chords that must do nothing"
    expect_nothing ctrl g
    expect_nothing alt g
    expect_nothing ctrl shift g
    expect_nothing ctrl alt h
    note "[Ctrl]+[Alt]+G with the focus elsewhere"
    hold_keys ctrl alt g
    wait_for capture_shown "${SW}x${SH}" || fail "no full-screen capture window (${GWIDTH}x${GHEIGHT})"
    note "the marker follows the pointer"
    xdotool mousemove --sync 600 400
    wait_for marker_at 600 400 || fail "no marker at pointer 600,400"
    xdotool mousemove --sync 1200 700
    wait_for marker_at 1200 700 || fail "no marker at pointer 1200,700"
    no_marker_at 600 400 || fail "the marker stayed at its old place"
    note "[Ctrl]+[Alt]+X in capture mode does nothing"
    hold_keys ctrl alt x
    sleep 0.2
    has_ended "$PID" && fail "[Ctrl]+[Alt]+X ended the program in capture mode"
    note "[Esc]"
    xdotool key Escape
    wait_for tool_bar_shown || fail "[Esc] did not bring the tool bar back"
    note "[Ctrl]+[Alt]+X"
    [ ! -e "$WORK/Tessarin.ini" ] || fail "settings file written before the close"
    close_with_chord
    grep -q '^chap=G' "$WORK/Tessarin.ini" && grep -q '^mini=S' "$WORK/Tessarin.ini" &&
        grep -q '^clos=X' "$WORK/Tessarin.ini" || { cat "$WORK/Tessarin.ini"; fail "settings content"; }
    ;;
wm)
    start_tessarin "$bin"
    focus_elsewhere
    is_minimised "$WIN" && fail "minimised before the chord"
    note "[Ctrl]+[Alt]+S with the focus elsewhere"
    hold_keys ctrl alt s
    wait_for is_minimised "$WIN" || { xprop -id "$WIN"; fail "[Ctrl]+[Alt]+S did not minimise"; }
    note "[Ctrl]+[Alt]+X while minimised"
    close_with_chord
    ;;
wm_after_capture)
    start_tessarin "$bin"
    focus_elsewhere
    hold_keys ctrl alt g
    wait_for capture_shown "${SW}x${SH}" || fail "no full-screen capture window"
    sleep 0.3
    xdotool key Escape
    wait_for tool_bar_small || fail "[Esc] did not bring the tool bar back"
    sleep 0.3
    # The tool bar keeps the focus that the capture window had.
    hold_keys ctrl alt s
    wait_for is_minimised "$WIN" || fail "[Ctrl]+[Alt]+S did not minimise after capture mode"
    # The window manager's iconify takes a moment; a restore would come within it.
    sleep 1
    is_minimised "$WIN" || fail "minimised, then restored again"
    close_with_chord
    ;;
letters)
    for letter in Q q; do
        note "chap=$letter in the settings file"
        WORKDIR=$(mktemp -d)
        proc_folder "$WORKDIR"
        write_settings '[sKyMoj]' "chap=$letter"
        start_in_folder
        focus_elsewhere
        expect_nothing ctrl alt g
        hold_keys ctrl alt q
        wait_for capture_shown "${SW}x${SH}" || fail "[Ctrl]+[Alt]+Q did not enter capture mode"
        xdotool key Escape
        wait_for tool_bar_shown || fail "[Esc] did not bring the tool bar back"
        close_with_chord
        grep -q "^chap=$letter" "$WORK/Tessarin.ini" || { cat "$WORK/Tessarin.ini"; fail "chap"; }
        grep -q '^mini=S' "$WORK/Tessarin.ini" || fail "mini"
        rm -rf "$WORKDIR"
    done
    ;;
two)
    # tests/with-xvfb.sh --screen 3200x1080x24 --monitor 1920x1080+0+0 --monitor 1280x1024+1920+56
    start_tessarin "$bin"
    xdotool windowmove "$WIN" 2000 300
    sleep 0.3
    focus_elsewhere
    hold_keys ctrl alt g
    wait_for capture_shown 1280x1024 || fail "no capture window on the second monitor"
    window_geometry "$WIN"
    [ "$GX,$GY" = 1920,56 ] || fail "capture window at $GX,$GY"
    note "the marker trails the pointer on a monitor that starts at 1920,56"
    xdotool mousemove --sync 2300 500
    wait_for marker_at 2300 500 || fail "no marker at pointer 2300,500"
    xdotool key Escape
    wait_for tool_bar_shown || fail "[Esc] did not bring the tool bar back"
    note "the second monitor goes away"
    xrandr --delmonitor tessarin-1 >/dev/null
    sleep 0.5
    has_ended "$PID" && fail "the program ended when a monitor went away"
    # The marker's monitor is gone; capture mode now takes the one monitor left. Shift plays
    # no part in the chord.
    focus_elsewhere
    hold_keys ctrl alt shift g
    wait_for capture_shown 1920x1080 || fail "no capture window on the monitor left"
    xdotool key Escape
    wait_for tool_bar_shown || fail "[Esc] did not bring the tool bar back"
    close_with_chord
    ;;
*) fail "unknown scenario $scenario" ;;
esac
echo "PASS $scenario"
