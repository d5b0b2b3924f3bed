#!/usr/bin/env bash
# End to end, under a window manager, in one language: the program takes its language from the
# environment as a desktop session sets it, and every window shows it. The shortcut window and
# Qt's save dialog are found by their titles in that language; the screenshots of each window
# (tool bar and its hints, About, shortcut keys, the context menu, the copy message, the save
# dialog, the messages of a capture that cannot be made and of a settings file that cannot be
# written) go to OUT_DIR to be looked at.
#   languages_e2e.sh TESSARIN en|ja OUT_DIR [SCALE]      (SCALE: QT_SCALE_FACTOR, default 1)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
bin=$1
language=$2
out=$3
scale=${4:-1}
mkdir -p "$out"

# As a desktop session sets the language. Japanese through LANGUAGE: with LANG naming a locale
# that is not installed, Xlib would write the Japanese window titles garbled into WM_NAME.
case "$language" in
    en) locale=(LC_ALL= LANGUAGE= LANG=en_US.UTF-8) keys_title='^Tessarin Shortcut Keys$' save_title='^Save As$' ;;
    ja) locale=(LC_ALL=C.UTF-8 LANGUAGE=ja) keys_title='ショートカットキー設定$' save_title='^名前を付けて保存$' ;;
    *) fail "unknown language $language" ;;
esac
envs=("${locale[@]}" QT_SCALE_FACTOR="$scale")

tmp=$(mktemp -d)
trap 'stop_tessarin 2>/dev/null || true; rm -rf "$tmp"' EXIT

# px N: N logical pixels in screen pixels
px() { awk -v n="$1" -v s="$scale" 'BEGIN { printf "%d", n * s }'; }
# shot_window WIN NAME: the window with its frame, as the screen shows it
shot_window() {
    outer_geometry "$1"
    screenshot "$tmp/root.png"
    $IM_CONVERT "$tmp/root.png" -crop "${OW}x${OH}+${OX}+${OY}" +repage "$out/$2.png"
}
# shot_around X Y W H NAME: a part of the screen
shot_around() {
    screenshot "$tmp/root.png"
    $IM_CONVERT "$tmp/root.png" -crop "${3}x${4}+${1}+${2}" +repage "$out/$5.png"
}
# find_window TITLE -> DLG: a visible window with that title (a regular expression)
find_window() {
    wait_for xdotool search --onlyvisible --name "$1" || return 1
    DLG=$(xdotool search --onlyvisible --name "$1" | head -n1)
}
# message_box: the program's visible window titled Tessarin that is not the tool bar -> DLG
other_tessarin_window() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Tessarin$' 2>/dev/null); do
        [ "$w" != "$WIN" ] && { DLG=$w; return 0; }
    done
    return 1
}
message_box() { wait_for other_tessarin_window && other_tessarin_window; }
close_window() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowactivate "$1"
    xdotool key alt+F4
}

start_tessarin "$bin" "${envs[@]}"
xdotool windowmove --sync "$WIN" 300 200 || xdotool windowmove "$WIN" 300 200
sleep 0.5
window_geometry "$WIN"
tbX=$GX; tbY=$GY

note "tool bar and its hints"
shot_window "$WIN" toolbar
for hint in "G 10" "S 50" "X 70" "strip 120"; do
    read -r name x <<<"$hint"
    xdotool mousemove --sync $((tbX + $(px "$x"))) $((tbY + $(px 10)))
    sleep 1.5
    shot_around $((tbX - 20)) $((tbY - 10)) $(px 900) $(px 90) "hint-$name"
    xdotool mousemove --sync $((tbX + $(px 300))) $((tbY + $(px 300)))
    sleep 0.5
done

note "About window"
click_at $((tbX + $(px 30))) $((tbY + $(px 10)))
find_window '^about Tessarin $' || fail "no About window"
ABOUT=$DLG
window_geometry "$ABOUT"
aX=$GX; aY=$GY
xdotool mousemove --sync $((aX + $(px 620))) $((aY + $(px 530)))
sleep 0.3
shot_window "$ABOUT" about

note "shortcut window, titled in the interface's language"
click_at $((aX + $(px 503))) $((aY + $(px 49)))
find_window "$keys_title" || fail "no window titled $keys_title"
KEYS=$DLG
window_geometry "$KEYS"
xdotool mousemove --sync $((GX + $(px 345))) $((GY + $(px 375)))
sleep 0.3
shot_window "$KEYS" shortcut-keys
close_window "$KEYS"
wait_for sh -c "! xdotool search --onlyvisible --name '$keys_title'" || fail "the shortcut window stays"
close_window "$ABOUT"
wait_for sh -c "! xdotool search --onlyvisible --name '^about Tessarin \$'" || fail "the About window stays"

note "capture mode: context menu, copy message, save dialog"
xdotool windowactivate --sync "$WIN" 2>/dev/null || true
click_at $((tbX + $(px 10))) $((tbY + $(px 10)))
sleep 1.5
xdotool mousemove --sync 700 500 click 3
sleep 0.7
shot_around 650 450 $(px 300) $(px 200) context-menu
xdotool key Escape
sleep 0.3
xdotool key F1
message_box || fail "no message after [F1]"
sleep 0.3
shot_window "$DLG" copied-message
xdotool key Return
sleep 0.5
xdotool key F2
find_window "$save_title" || fail "no save dialog titled $save_title"
sleep 0.5
shot_window "$DLG" save-dialog
xdotool key Escape
sleep 0.5
xdotool key Escape
sleep 0.7

note "a settings file that cannot be written: the question at the close"
mkdir "$WORK/Tessarin.ini"
click_at $((tbX + $(px 70))) $((tbY + $(px 10)))
message_box || fail "no question when the settings cannot be written"
sleep 0.3
shot_window "$DLG" close-question
xdotool key Return  # No: the program stays
sleep 0.5
stop_tessarin

note "X11 windows in a Wayland session without a desktop portal: the capture failure"
start_tessarin "$bin" "${envs[@]}" WAYLAND_DISPLAY=tessarin-none QT_QPA_PLATFORM=xcb
sleep 0.5
window_geometry "$WIN"
click_at $((GX + $(px 10))) $((GY + $(px 10)))
message_box || fail "no message when the capture cannot be made"
sleep 0.3
shot_window "$DLG" capture-failed
stop_tessarin
echo "PASS languages $language at $scale"
