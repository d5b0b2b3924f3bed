#!/usr/bin/env bash
# The tool bar in real GNOME Shell and KWin (Plasma) Wayland sessions, as a user meets it:
# - the desktop ties it to the installed desktop entry (name and icon), never under a panel;
# - five trips into capture mode and back leave it where it was, to the pixel, and it is not in
#   the frozen picture;
# - a maximised window opened after it does not cover it (GNOME through XWayland; KDE);
# - [Ctrl]+[Alt]+G typed while another program has the keyboard enters capture mode and gives
#   it the keyboard: on GNOME through its custom shortcuts, added in the shortcut-key window
#   (gnome-settings-daemon's media-keys runs them); on KDE through the shortcuts portal;
# - the "copied" message after [F1] closes with Return, [Esc] returns.
#   toolbar_desktops_e2e.sh gnome|gnome-wayland|kde TESSARIN MAKE_DESKTOP_PICTURE SHOW_PICTURE
#                           SESSION_DRIVER RESOURCES [OUT_DIR]
# gnome: GNOME with XWayland, where the program puts its windows; gnome-wayland: GNOME scaling
# whole monitors at scale 2, where they stay on Wayland (no "above" there; README).
# TESSARIN_APP_ID: the program's app id (CTest). OUT_DIR receives the tool bar's pictures.
# Runs the session through desktop_session.sh; exits 77 (skipped) when it cannot run here.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != --inside ]; then
    mode=$1
    bin=$(realpath "$2")
    picture=$(realpath "$3")
    show=$(realpath "$4")
    driver=$(realpath "$5")
    resources=$(realpath "$6")
    out=${7:-}
    # shellcheck source=processes.sh
    . "$here/processes.sh"
    scratch=$(mktemp -d)
    proc_folder "$scratch"
    case "$mode" in
        gnome) desktop=gnome; options=(--x11 --media-keys); size=1920x1080 ;;
        gnome-wayland) desktop=gnome; options=(--scaled-framebuffers --scale 2); size=2560x1440 ;;
        kde) desktop=kde; options=(); size=1920x1080 ;;
        *) echo "usage: toolbar_desktops_e2e.sh gnome|gnome-wayland|kde ..." >&2; exit 2 ;;
    esac
    QT_QPA_PLATFORM=offscreen "$picture" "$scratch/desktop.png" "${size%x*}" "${size#*x}"
    # The desktop entry and the icon as the package installs them.
    cp "$resources/tessarin.desktop" "$scratch/${TESSARIN_APP_ID:?}.desktop"
    cp "$resources/icons/hicolor/48x48/tessarin.png" "$scratch/tessarin.png"
    status=0
    DESKTOP_SESSION_OUT=${out:+$scratch/out} proc_run --grace 60 \
        "$here/desktop_session.sh" "$desktop" "${options[@]}" --monitor "$size" \
        --driver "$driver" --wallpaper "$scratch/desktop.png" --copy "$bin" --copy "$show" \
        --copy "$scratch/$TESSARIN_APP_ID.desktop" --copy "$scratch/tessarin.png" \
        --copy "$here/toolbar_desktops_e2e.sh" -- \
        toolbar_desktops_e2e.sh --inside "$mode" "$TESSARIN_APP_ID" "$size" || status=$?
    if [ -n "$out" ] && [ -d "$scratch/out" ]; then
        mkdir -p "$out"
        cp -r "$scratch/out/." "$out/"
    fi
    exit "$status"
fi

# ---- inside the session (desktop_session.sh), in its scratch folder
source "$(command -v lib.sh)"
mode=$2
app_id=$3
W=${4%x*} H=${4#*x}
scale=1
[ "$mode" != gnome-wayland ] || scale=2
# GNOME's top bar (in the screen's pixels); KDE has no panel in this session.
panel=0
[ "$SESSION_DESKTOP" != gnome ] || panel=$((32 * scale))

# Installed as the package does it, for this user.
data=$HOME/.local/share
mkdir -p "$data/applications" "$data/icons/hicolor/48x48/apps"
cp "$(command -v "$app_id.desktop")" "$data/applications/"
cp "$(command -v tessarin.png)" "$data/icons/hicolor/48x48/apps/"
# KDE finds entries through its service cache, which a Plasma session keeps up to date.
[ "$SESSION_DESKTOP" != kde ] || kbuildsycoca5 >/dev/null 2>&1 || true
mkdir -p app
cp "$(command -v tessarin)" app/tessarin
if [ "$SESSION_DESKTOP" = gnome ]; then
    gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
        --object-path /org/freedesktop/impl/portal/PermissionStore \
        --method org.freedesktop.impl.portal.PermissionStore.SetPermission \
        screenshot true screenshot '' "['yes']" >/dev/null
fi

# Window sizes as the window list gives them: GNOME scaling whole monitors gives logical ones.
LW=$W LH=$H
[ "$mode" != gnome-wayland ] || { LW=$((W / scale)); LH=$((H / scale)); }
windows() { session_driver windows; }
tessarin_windows() { windows | awk -F'\t' '$2 ~ /^Tessarin( <[0-9]+>)?$/ && $4 !~ /hidden/'; }
is_capture_mode() { tessarin_windows | grep -q ",$LW,$LH"$'\t'; }
leaves_capture_mode() { ! is_capture_mode; }
capture_has_keyboard() { tessarin_windows | grep ",$LW,$LH"$'\t' | grep -q active; }
# The program's windows that are neither capture mode nor the tool bar (its frame included;
# in the window list's units).
messages() {
    tessarin_windows | awk -F'\t' -v W="$LW" -v H="$LH" '{split($3, g, ",")
        if (!(g[3] == W && g[4] == H) && !(g[3] <= 200 && g[4] <= 130))
            print g[3] "x" g[4]}'
}
message_shown() { [ -n "$(messages)" ]; }
no_message() { [ -z "$(messages)" ]; }

# Every picture goes to out/, which the caller gets (OUT_DIR) to look at.
mkdir -p out
cd out
session_driver pointer $((W / scale - 40)) $((H / scale - 40))
session_driver screenshot ref.png
# Where the tool bar is: what differs from the desktop without it, below the panel.
bounds() {
    $IM_CONVERT ref.png "$1" -compose difference -composite -fill black \
        -draw "rectangle 0,0 $W,$((panel - 1))" -threshold 0 -format '%@\n' info:
}

note "the tool bar"
(cd ../app && exec ./tessarin >../out/tessarin.log 2>&1) &
tessarin_pid=$!
proc_track "$tessarin_pid"
wait_for tessarin_windows || fail "no tool bar window"
wait_for test -S "$XDG_RUNTIME_DIR/tessarin-$WAYLAND_DISPLAY.socket" || fail "the program does not listen"
# The desktop tied the window to the installed entry (its name and icon): GNOME names the
# entry as the window's app id once it has read the new entry, KWin the app id itself.
entry=$app_id
[ "$SESSION_DESKTOP" != gnome ] || entry=$app_id.desktop
tied() { windows | grep -q "^$entry"$'\t'Tessarin; }
wait_for tied || fail "the desktop did not tie the tool bar to $entry: $(windows)"
sleep 1
session_driver screenshot toolbar.png
place=$(bounds toolbar.png)
echo "tool bar at $place"
read -r bw bh bx by <<<"$(sed 's/[x+]/ /g' <<<"$place")"
[ "$bw" -gt 0 ] && [ "$bw" -lt $((400 * scale)) ] && [ "$bh" -lt $((300 * scale)) ] ||
    fail "no tool bar in the screenshot ($place)"
# The whole of it below the panel: it starts below it and has its full height there.
[ "$by" -ge "$panel" ] && [ "$bh" -ge $((60 * scale)) ] ||
    fail "the tool bar is (partly) under the panel: $place"
margin=$((24 * scale))
crop_of toolbar.png "$((bw + 2 * margin))x$((bh + 2 * margin))+$((bx - margin))+$((by - margin))" \
    "toolbar-$mode.png"
if [ "$SESSION_DESKTOP" = kde ]; then
    # The buttons reach the bottom of the window, as under an X11 window manager whose title
    # bar takes the rest of the outer height: KWin draws its title bar outside the window's
    # size, and a client of the whole outer size left an empty band below the buttons, a
    # smooth dark shade (its lightness varied by 5 of 255). The bottom rows of the frame (KWin's
    # frame geometry) under the buttons show the buttons' letters and edges.
    read -r fx fy fw fh < <(tessarin_windows | awk -F'\t' '{split($3, g, ",")
        print g[1], g[2], g[3], g[4]; exit}')
    crop_of toolbar.png "72x12+$((fx + 4))+$((fy + fh - 12))" toolbar-bottom.png
    contrast=$($IM_CONVERT toolbar-bottom.png -colorspace Gray \
        -format '%[fx:round(255*(maxima-minima))]' info:)
    echo "tool bar frame ${fw}x${fh}+$fx+$fy; contrast in its bottom rows $contrast"
    [ "$contrast" -ge 40 ] ||
        fail "an empty band below the tool bar's buttons (frame ${fw}x${fh}, bottom rows plain)"
fi
# The middle of the tool bar's own content, away from the frame and the shadow (which follow
# the keyboard's place): the desktop's title bar is at most about 30 pixels high. On KDE the
# client area is the button row at the bottom of KWin's frame.
inner="$((100 * scale))x$((20 * scale))+$((bx + bw / 2 - 50 * scale))+$((by + bh / 2))"
[ "$SESSION_DESKTOP" != kde ] || inner="100x20+$((fx + fw / 2 - 50))+$((fy + fh - 20))"
crop_of toolbar.png "$inner" toolbar-inner.png

note "five trips into capture mode and back"
for i in 1 2 3 4 5; do
    (cd ../app && ./tessarin --capture) || fail "--capture was not delivered"
    wait_for is_capture_mode || fail "round $i: capture mode did not come"
    sleep 0.5
    capture_has_keyboard || fail "round $i: capture mode does not have the keyboard"
    if [ "$mode" != gnome-wayland ] && { [ "$i" = 1 ] || [ "$i" = 5 ]; }; then
        # Nothing of the tool bar in the frozen picture: the top rows of its place (above the
        # frame drawn in capture mode) are the desktop's, as before the program started. (On
        # Wayland the frame starts at the screen's corner, across the tool bar's place.)
        session_driver screenshot "capture-$i.png"
        top="${bw}x$((12 * scale))+$bx+$by"
        crop_of "capture-$i.png" "$top" capture-top.png
        crop_of ref.png "$top" ref-top.png
        same_picture capture-top.png ref-top.png || fail "round $i: the tool bar is in the picture"
    fi
    session_driver keys Escape
    wait_for leaves_capture_mode || { windows; fail "round $i: [Esc] did not return to the tool bar"; }
    sleep 1
    session_driver screenshot "back-$i.png"
    now=$(bounds "back-$i.png")
    [ "$now" = "$place" ] || fail "round $i: the tool bar came back at $now, not at $place"
done

if [ "$mode" != gnome-wayland ]; then
    note "a maximised window opened after the tool bar"
    # A Wayland window, as most of a desktop's programs are.
    QT_QPA_PLATFORM=wayland show_picture 0 0 $((W / scale)) $((H / scale)) maximised \
        >show.log 2>&1 &
    proc_track $!
    maximised_open() { windows | grep -q $'\tmaximised\t'; }
    wait_for maximised_open || fail "the maximised window did not open"
    sleep 1
    session_driver screenshot above.png
    crop_of above.png "$inner" above-inner.png
    same_picture toolbar-inner.png above-inner.png ||
        fail "the maximised window covers the tool bar; the windows: $(windows)"
fi

note "[Ctrl]+[Alt]+G from another program"
if [ "$SESSION_DESKTOP" = gnome ]; then
    # The shortcut-key window's offer (About, then its shortcut button) writes GNOME's own
    # custom shortcuts.
    about=
    find_about() { about=$(xdotool search --onlyvisible --name 'about Tessarin' | head -n1); [ -n "$about" ]; }
    if [ "$mode" = gnome ]; then
        read -r tx ty < <(xwininfo -id "$(xdotool search --onlyvisible --name '^Tessarin$' |
            head -n1)" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
        xdotool mousemove --sync $((tx + 30)) $((ty + 10)) click 1
        wait_for find_about || fail "no About window"
        read -r ax ay < <(xwininfo -id "$about" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
        xdotool mousemove --sync $((ax + 435 + 68)) $((ay + 38 + 11)) click 1
        keys=
        find_keys() { keys=$(xdotool search --onlyvisible --name 'ショートカットキー設定' | head -n1); [ -n "$keys" ]; }
        wait_for find_keys || fail "no shortcut-key window"
        read -r kx ky < <(xwininfo -id "$keys" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
        sleep 0.5
        xdotool mousemove --sync $((kx + 17 + 95)) $((ky + 335 + 12)) click 1
        added() { gsettings get org.gnome.settings-daemon.plugins.media-keys custom-keybindings |
            grep -q tessarin-capture; }
        wait_for added || fail "the shortcut-key window wrote no GNOME shortcut"
        sleep 0.5
        session_driver screenshot keys.png
        crop_of keys.png "$(xwininfo -id "$keys" | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h}')+$kx+$ky" \
            shortcut-keys-gnome.png
        # Both windows close with [Esc], the shortcut-key window first.
        session_driver keys Escape
        sleep 0.5
        session_driver keys Escape
        about_closed() { ! xdotool search --onlyvisible --name 'about Tessarin' >/dev/null; }
        wait_for about_closed || fail "the About window stays open"
    fi
fi
if [ "$mode" != gnome-wayland ]; then
    # The keyboard is another program's: a click into the maximised window first (near its
    # bottom-left corner, away from the tool bar, which the desktop places near the middle).
    session_driver pointer 60 $((H / scale - 60)) click
    sleep 0.5
    session_driver keys ctrl+alt+g
    wait_for is_capture_mode || fail "[Ctrl]+[Alt]+G did not enter capture mode"
else
    # No shortcut that GNOME runs on Wayland here: capture mode asked for with the tool bar
    # active, as after its "G".
    (cd ../app && ./tessarin --capture) || fail "--capture was not delivered"
    wait_for is_capture_mode || fail "capture mode did not come"
fi
sleep 0.5
capture_has_keyboard || fail "capture mode does not have the keyboard"

note "[F1], its message closed with Return, [Esc]"
session_driver keys F1
wait_for message_shown || fail "no message after [F1]"
session_driver screenshot copied.png
session_driver keys Return
wait_for no_message || fail "Return did not close the message"
session_driver keys Escape
wait_for leaves_capture_mode || fail "[Esc] did not return to the tool bar"

(cd ../app && ./tessarin --quit) || fail "--quit was not delivered"
wait_for has_ended "$tessarin_pid" || fail "the program did not end"
echo "PASS the tool bar on $mode"
