#!/usr/bin/env bash
# Capture in a real GNOME Shell or KWin (Plasma) Wayland session through the desktop's own
# screenshot portal, as a new user meets it:
# - the first capture waits for the desktop's question however long it is open (GNOME asks),
#   then shows the frozen picture, which equals the desktop's own screenshot;
# - no picture file is left in the user's folders;
# - [F1] puts exactly the framed pixels on the clipboard, [Esc] returns;
# - a later capture asks nothing;
# - after the refusal message's command (the stored answer removed) GNOME asks again, and Deny
#   gets the refusal message, not the generic one (KDE Plasma 5.27 neither asks nor refuses).
# - KDE Plasma: the program as installed (its own desktop entry, Exec pointed at the copy, in the
#   user's applications folder) gets KWin's own screenshot of its output, and no portal request;
#   a copy that is not installed goes through the portal, with the same picture.
#   desktop_capture_e2e.sh gnome|kde TESSARIN MAKE_DESKTOP_PICTURE SESSION_DRIVER [OUT_DIR]
#   desktop_capture_e2e.sh gnome-mixed|kde-mixed ...: two monitors side by side, the left one at
#   scale 2: capture on each, the frozen picture equal to that monitor's own pixels in the
#   desktop's own screenshot.
# OUT_DIR receives the screenshots of the question (GNOME) and of capture mode.
# Runs the session through desktop_session.sh; exits 77 (skipped) when it cannot run here.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != --inside ]; then
    desktop=$1
    monitors=()
    if [ "$desktop" = gnome-mixed ] || [ "$desktop" = kde-mixed ]; then
        desktop=${desktop%-mixed}
        monitors=(--monitor 1920x1080 --monitor 1920x1080)
    fi
    mode=$1
    bin=$(realpath "$2")
    picture=$(realpath "$3")
    driver=$(realpath "$4")
    out=${5:-}
    # shellcheck source=processes.sh
    . "$here/processes.sh"
    scratch=$(mktemp -d)
    proc_folder "$scratch"
    QT_QPA_PLATFORM=offscreen "$picture" "$scratch/desktop.png" 1920 1080
    status=0
    DESKTOP_SESSION_OUT=${out:+$scratch/out} proc_run --grace 60 \
        "$here/desktop_session.sh" "$desktop" "${monitors[@]}" \
        --driver "$driver" --wallpaper "$scratch/desktop.png" --copy "$bin" \
        --copy "$here/../../resources/tessarin.desktop" \
        --copy "$here/desktop_capture_e2e.sh" -- desktop_capture_e2e.sh --inside "$mode" ||
        status=$?
    if [ -n "$out" ] && [ -d "$scratch/out" ]; then
        mkdir -p "$out"
        cp -r "$scratch/out/." "$out/"
    fi
    exit "$status"
fi

# ---- inside the session (desktop_session.sh), in its scratch folder
source "$(command -v lib.sh)"
desktop=$SESSION_DESKTOP
mode=$2
W=1920 H=1080
mkdir -p app
cp "$(command -v tessarin)" app/tessarin
windows() { session_driver windows; }
# The tool bar, the frozen picture and the program's messages are all titled Tessarin (KWin
# numbers the later ones: "Tessarin <2>").
tessarin_windows() {
    windows | awk -F'\t' '$2 ~ /^Tessarin( <[0-9]+>)?$/ && $4 !~ /hidden|minimized/'
}
is_capture_mode() { tessarin_windows | grep -q ",$W,$H"$'\t'; }
leaves_capture_mode() { ! is_capture_mode; }
# Message boxes: the program's windows that are neither capture mode nor the tool bar (on
# Wayland one window is both).
messages() {
    tessarin_windows | awk -F'\t' -v W="$W" -v H="$H" '{split($3, g, ",")
        if (!(g[3] == W && g[4] == H) && !(g[3] <= 200 && g[4] <= 130)) print g[3] "x" g[4]}'
}
message_shown() { [ -n "$(messages)" ]; }
no_message() { [ -z "$(messages)" ]; }
capture() { (cd app && ./tessarin --capture) || fail "--capture was not delivered"; }
is_active() { tessarin_windows | grep ",$W,$H"$'\t' | grep -q active; }

allow_screenshots() {
    gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
        --object-path /org/freedesktop/impl/portal/PermissionStore \
        --method org.freedesktop.impl.portal.PermissionStore.SetPermission \
        screenshot true screenshot '' "[$1]" >/dev/null
}

# installed: the program as an installed copy is to KWin, which hands its screenshots
# (ScreenShot2) to the executable named by the Exec of a desktop entry that lists the interface.
installed() {
    authorise_screenshots "$(realpath app/tessarin)" org.example.tessarin.Tessarin \
        "$SESSION_DIR/bin/tessarin.desktop"
}
# Which screenshot service each capture asked, from the method calls on the session bus.
watch_calls() {
    dbus-monitor --session \
        "type='method_call',interface='org.kde.KWin.ScreenShot2',member='CaptureScreen'" \
        "type='method_call',interface='org.freedesktop.portal.Screenshot'" >calls.log 2>&1 &
    proc_track $!
    sleep 0.5
}
kwin_calls() { grep -c 'member=CaptureScreen' calls.log || true; }
portal_calls() { grep -c 'interface=org.freedesktop.portal.Screenshot' calls.log || true; }

if [ "$mode" = gnome-mixed ]; then
    # GNOME's default (physical) layout: each monitor at its own pixels in the screenshot.
    gdbus call --session --dest org.gnome.Mutter.DisplayConfig \
        --object-path /org/gnome/Mutter/DisplayConfig \
        --method org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig 2 1 \
        "[(0, 0, 2.0, 0, true, [('Meta-0', '1920x1080@60.000', @a{sv} {})]),
          (1920, 0, 1.0, 0, false, [('Meta-1', '1920x1080@60.000', @a{sv} {})])]" \
        "@a{sv} {}" >/dev/null || fail "GNOME took no scale 2 for the first monitor"
    sleep 1
    allow_screenshots "'yes'"  # the question is the other test's
    session_driver screenshot ref.png
    # Each monitor's part without its top bar, the frame near its top-left corner and the
    # pointer marker.
    part() {
        $IM_CONVERT "$1" -crop "${W}x${H}+$2+0" +repage -alpha off -fill black \
            -draw "rectangle 0,0 $((W - 1)),80" -draw "rectangle 0,0 300,300" "$3"
    }
    for left in 0 "$W"; do
        note "capture on the monitor at $left"
        # A new window opens on the monitor with the pointer.
        session_driver pointer $((left + 100)) 500
        rm -rf app && mkdir app && cp "$(command -v tessarin)" app/tessarin
        (cd app && exec ./tessarin >../tessarin.log 2>&1) &
        tessarin_pid=$!
        proc_track "$tessarin_pid"
        wait_for tessarin_windows || fail "no tool bar window"
        wait_for test -S "$XDG_RUNTIME_DIR/tessarin-$WAYLAND_DISPLAY.socket" || fail "the program does not listen"
        sleep 0.5
        capture
        wait_for is_capture_mode || fail "capture mode did not come"
        sleep 0.7
        session_driver screenshot "out/mixed-$left.png"
        part ref.png "$left" want.png
        part "out/mixed-$left.png" "$left" got.png
        same_picture want.png got.png ||
            fail "the frozen picture on the monitor at $left differs from its own pixels"
        # The commands act as the shortcuts do: not in capture mode. [Esc] first.
        is_active || session_driver pointer $((left + 50)) 50 click
        session_driver keys Escape
        wait_for leaves_capture_mode || fail "[Esc] did not return to the tool bar"
        (cd app && ./tessarin --quit) || fail "--quit was not delivered"
        wait_for has_ended "$tessarin_pid" || fail "the program did not end"
    done
    echo "PASS capture on gnome, monitors at scale 2 and 1"
    exit 0
fi

if [ "$mode" = kde-mixed ]; then
    # Virtual-0 at scale 2 (960 x 540 logical), Virtual-1 at scale 1 on its right. The portal's
    # picture of the workspace would draw Virtual-1 enlarged; KWin's own picture of each output
    # is its pixels.
    kscreen-doctor output.Virtual-0.scale.2 output.Virtual-1.position.960,0 >kscreen.log 2>&1 ||
        { cat kscreen.log; fail "KWin took no scale 2 for the first output"; }
    sleep 1
    installed
    watch_calls
    # name, logical left, logical width x height, scale
    for output in "Virtual-0 0 960x540 2" "Virtual-1 960 1920x1080 1"; do
        read -r name left size scale <<<"$output"
        W=${size%x*} H=${size#*x}
        note "capture on $name (scale $scale)"
        # A new window opens on the output with the pointer; the marker trails it.
        session_driver pointer $((left + 100)) 300
        session_driver screenshot ref.png "$name"
        (cd app && exec ./tessarin >../tessarin.log 2>&1) &
        tessarin_pid=$!
        proc_track "$tessarin_pid"
        wait_for tessarin_windows || fail "no tool bar window"
        wait_for test -S "$XDG_RUNTIME_DIR/tessarin-$WAYLAND_DISPLAY.socket" ||
            fail "the program does not listen"
        sleep 0.5
        capture
        wait_for is_capture_mode || { windows; fail "capture mode did not come on $name"; }
        sleep 0.7
        session_driver screenshot "out/mixed-$name.png" "$name"
        # The output's pixels but the frame near its top-left corner and the pointer marker.
        for picture in ref "out/mixed-$name"; do
            $IM_CONVERT "$picture.png" -alpha off -fill black \
                -draw "rectangle 0,0 $((130 * scale)),$((130 * scale))" \
                -draw "rectangle $((50 * scale)),$((250 * scale)) $((200 * scale)),$((380 * scale))" \
                "$(basename "$picture")-masked.png"
        done
        same_picture ref-masked.png "mixed-$name-masked.png" ||
            fail "the frozen picture on $name differs from its own pixels"
        grep -A1 'member=CaptureScreen' calls.log | grep -q "string \"$name\"" ||
            { cat calls.log; fail "KWin was not asked for $name"; }
        is_active || session_driver pointer $((left + 50)) 50 click
        session_driver keys Escape
        wait_for leaves_capture_mode || fail "[Esc] did not return to the tool bar"
        (cd app && ./tessarin --quit) || fail "--quit was not delivered"
        wait_for has_ended "$tessarin_pid" || fail "the program did not end"
    done
    [ "$(portal_calls)" = 0 ] || { cat calls.log; fail "the portal was asked"; }
    echo "PASS capture on kde, outputs at scale 2 and 1"
    exit 0
fi

# The pointer away from the frame; the marker trails it there.
session_driver pointer 1700 900
session_driver screenshot ref.png
cp ref.png out/reference.png
# Everything but the top bar or panel (clock, sharing indicator), the frame near the top-left
# corner and the pointer marker.
mask() {
    $IM_CONVERT "$1" -alpha off -fill black -draw "rectangle 0,0 $((W - 1)),40" \
        -draw "rectangle 0,0 130,130" -draw "rectangle 1650,850 1800,960" \
        -draw "rectangle 0,$((H - 60)) $((W - 1)),$((H - 1))" "$2"
}
mask ref.png ref-masked.png
if [ "$desktop" = kde ]; then
    installed
    watch_calls
fi
touch started
(cd app && exec ./tessarin >../tessarin.log 2>&1) &
tessarin_pid=$!
proc_track "$tessarin_pid"
wait_for tessarin_windows || fail "no tool bar window"
wait_for test -S "$XDG_RUNTIME_DIR/tessarin-$WAYLAND_DISPLAY.socket" || fail "the program does not listen"
sleep 0.5

note "first capture"
capture
if [ "$desktop" = gnome ]; then
    # GNOME asks whether applications may take screenshots; the program waits for the answer
    # however long the question is open (it used to give up after a second).
    sleep 3
    session_driver screenshot out/question.png
    no_message || fail "a message appeared while the desktop asked"
    ! is_capture_mode || fail "capture mode before the answer"
    # Deny has the focus: Tab, Return answers Allow.
    session_driver keys Tab
    session_driver keys Return
fi
wait_for is_capture_mode || { windows; fail "capture mode did not come"; }
sleep 0.7
session_driver screenshot out/capture-mode.png
mask out/capture-mode.png frozen-masked.png
same_picture ref-masked.png frozen-masked.png ||
    fail "the frozen picture differs from the desktop's own screenshot"
leftovers=$(find "$HOME" -name '*.png' -newer started)
[ -z "$leftovers" ] || fail "picture files left behind: $leftovers"
if [ "$desktop" = kde ]; then
    [ "$(kwin_calls)" = 1 ] && [ "$(portal_calls)" = 0 ] ||
        { cat calls.log; fail "the installed program did not get KWin's own screenshot"; }
    grep -A1 'member=CaptureScreen' calls.log | grep -q 'string "Virtual-0"' ||
        { cat calls.log; fail "KWin was not asked for the output by its name"; }
fi

note "[F1] and the clipboard"
# The desktop may leave the keyboard where it was for a window that a command brought up:
# a click inside the frame gives it the keys, as the user would.
is_active || session_driver pointer 50 50 click
wait_for is_active || fail "capture mode does not get the keyboard"
session_driver keys F1
wait_for message_shown || { windows; fail "no confirmation after [F1]"; }
session_driver clipboard image/png >clip.png
crop_of ref.png 70x70+15+15 want.png
crop_of out/capture-mode.png 70x70+15+15 frozen-part.png
# The frame sits over the top bar, whose clock may have moved on since the reference: compare
# with the frozen picture's own pixels there as shown.
same_picture clip.png want.png || same_picture clip.png frozen-part.png ||
    fail "the clipboard does not hold the framed pixels"
session_driver keys Return
wait_for no_message || fail "Return did not close the confirmation"
# The desktop hands the keyboard back to capture mode a moment after the message has gone (GNOME
# through XWayland); a key typed before that reaches no window, as it would for a person.
wait_for is_active || fail "capture mode does not get the keyboard back after the message"
sleep 0.5
# [Esc] on a busy machine: the desktop is late to say a frame was shown while the window leaves
# full screen, and the window's new size must reach it all the same.
busy=()
for _ in 1 2 3; do (exec nice -n -5 sh -c 'while :; do :; done') & busy+=($!); proc_track $!; done
sleep 0.3
session_driver keys Escape
wait_for leaves_capture_mode || { windows; tessarin_windows; fail "[Esc] did not return to the tool bar"; }
kill "${busy[@]}"

note "second capture: nothing asked"
sleep 0.5
capture
wait_for is_capture_mode || fail "the second capture did not come"
session_driver keys Escape
wait_for leaves_capture_mode || fail "[Esc] did not return after the second capture"
leftovers=$(find "$HOME" -name '*.png' -newer started)
[ -z "$leftovers" ] || fail "picture files left behind: $leftovers"

if [ "$desktop" = kde ]; then
    note "a copy that is not installed: the portal"
    (cd app && ./tessarin --quit) || fail "--quit was not delivered"
    wait_for has_ended "$tessarin_pid" || fail "the program did not end"
    mkdir -p portable
    cp app/tessarin portable/tessarin
    (cd portable && exec ./tessarin >../portable.log 2>&1) &
    tessarin_pid=$!
    proc_track "$tessarin_pid"
    wait_for tessarin_windows || fail "no tool bar window"
    sleep 0.5
    before=$(kwin_calls)
    (cd portable && ./tessarin --capture) || fail "--capture was not delivered"
    wait_for is_capture_mode || { windows; fail "capture mode did not come through the portal"; }
    sleep 0.7
    session_driver screenshot out/capture-mode-portable.png
    mask out/capture-mode-portable.png frozen-masked.png
    same_picture ref-masked.png frozen-masked.png ||
        fail "the portal's frozen picture differs from the desktop's own screenshot"
    [ "$(kwin_calls)" = $((before + 1)) ] && [ "$(portal_calls)" -ge 1 ] ||
        { cat calls.log; fail "the copy that is not installed did not fall back to the portal"; }
    leftovers=$(find "$HOME" -name '*.png' -newer started)
    [ -z "$leftovers" ] || fail "picture files left behind: $leftovers"
    is_active || session_driver pointer 50 50 click
    session_driver keys Escape
    wait_for leaves_capture_mode || fail "[Esc] did not return to the tool bar"
fi

if [ "$desktop" = gnome ]; then
    # KDE Plasma 5.27 neither asks nor heeds a stored refusal: only GNOME refuses.
    note "Deny, after the refusal message's own way to make GNOME ask again"
    gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
        --object-path /org/freedesktop/impl/portal/PermissionStore \
        --method org.freedesktop.impl.portal.PermissionStore.DeletePermission \
        screenshot screenshot '' >/dev/null
    sleep 0.5
    capture
    sleep 2
    # The question again; Deny has the focus.
    session_driver keys Return
    wait_for message_shown || { windows; fail "no message after Deny"; }
    session_driver screenshot out/refusal.png
    # The refusal message carries the way back, so it is much wider than the generic one.
    messages | awk -Fx '$1 >= 400 {found = 1} END {exit !found}' ||
        { windows; fail "the refusal message did not appear"; }
fi

note "tessarin --quit"
(cd app && ./tessarin --quit) || fail "--quit was not delivered"
wait_for has_ended "$tessarin_pid" || fail "the program did not end"
echo "PASS capture on $desktop"
