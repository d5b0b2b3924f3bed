#!/usr/bin/env bash
# End to end on Wayland: the real program in a headless sway session. `tessarin --capture`
# freezes the output, the frozen picture equals grim's picture of it, [F1] puts exactly the
# framed pixels on the clipboard (read back with wl-paste) and its confirmation takes Return,
# [F2] saves them to the PNG file whose name is typed into the save dialog, [Esc] returns, the
# tool bar stays where it is over five more trips into capture mode, a second start asks sway
# to bring the tool bar forward (xdg-activation), `tessarin --quit` closes the program, which
# writes its settings. The keys always go where sway sends them: to the full-screen window,
# also while a message or dialog is open over it.
# With PORTAL_PROBE: the desktop portal's Screenshot instead (xdg-desktop-portal with its wlr
# and gtk back-ends), its permission dialog answered with Return; the picture equals grim's.
# With VIRTUAL_POINTER (virtual_pointer.cpp, a pointer device for the session, which has none):
# the mark-up drawn with the pointer instead. In capture mode a frame is dragged, then a box (B)
# and a redaction (D) over a line of text; [F1]'s copy read back with wl-paste is the framed
# region of grim's picture in the output's pixels (twice the dragged units at scale 2) outside
# the marks, with every pixel under the redaction black; [Ctrl]+[Z] takes the redaction back, then
# the box; a drag inside the frame moves it. SHOT.png is then the screen with the marks drawn.
#   wayland_e2e.sh TESSARIN MAKE_DESKTOP_PICTURE [SCALE] [SHOT.png] [PORTAL_PROBE] [VIRTUAL_POINTER]
# TESSARIN_APP_ID: the program's Wayland app id (its desktop entry's name), set by CTest.
# sway refuses to run as root: as root, the session runs as an unprivileged user made for it.
# Exits 77 (skipped) with the reason when this machine cannot run the session.
# TESSARIN_E2E_FAIL=fail|hang (for the clean-up test alone): once the session, the portal and
# the program are all up, fail there, or wait there until a time-out ends the script.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
skip() { echo "SKIP: $*"; exit 77; }

if [ "${1:-}" != --session ]; then
    bin=$(realpath "$1")
    picture=$(realpath "$2")
    scale=${3:-1}
    shot=${4:-}
    probe=${5:+$(realpath "$5")}
    pointer=${6:+$(realpath "$6")}
    if [ -n "$probe" ]; then
        for tool in pipewire /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-wlr \
            /usr/libexec/xdg-desktop-portal-gtk dbus-send; do
            command -v "$tool" >/dev/null ||
                skip "$tool is not installed (scripts/install-packages.sh test)"
        done
        for backend in wlr gtk; do
            [ -f "/usr/share/xdg-desktop-portal/portals/$backend.portal" ] ||
                skip "xdg-desktop-portal-$backend has no $backend.portal"
        done
    fi
    for tool in sway swaybg grim wtype wl-paste swaymsg dbus-run-session; do
        command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-packages.sh test)"
    done
    work=$(mktemp -d)
    proc_folder "$work"
    chmod 755 "$work"
    mkdir "$work/app" "$work/run" "$work/tmp"
    cp "$bin" "$work/app/tessarin"
    # The session's user may not reach the checkout (a private temporary folder): it runs
    # copies of the scripts.
    mkdir "$work/scripts"
    cp "$here/wayland_e2e.sh" "$here/lib.sh" "$here/processes.sh" "$work/scripts/"
    [ -z "$probe" ] || cp "$probe" "$work/app/portal_probe"
    [ -z "$pointer" ] || cp "$pointer" "$work/app/virtual_pointer"
    # Only the back-ends this test is about, also when the program alone starts the portal:
    # GNOME's or KDE's, when installed, would be started too (for the interfaces no sway
    # back-end offers), fail without their desktop and hold up the portal's start for seconds.
    mkdir "$work/portals"
    cp /usr/share/xdg-desktop-portal/portals/wlr.portal \
        /usr/share/xdg-desktop-portal/portals/gtk.portal "$work/portals/"
    chmod 700 "$work/run"
    # Qt makes a runtime folder of its own in the temporary folder without one.
    XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen "$picture" "$work/desktop.png" 1280 800
    if [ -n "$pointer" ]; then
        # The text to redact, on a white box at 310,110..450,150 in the output's logical units.
        font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
        [ -f "$font" ] || font=IPAGothic
        $IM_CONVERT "$work/desktop.png" -fill white \
            -draw "rectangle $((310 * scale)),$((110 * scale)) $((450 * scale - 1)),$((150 * scale - 1))" \
            -font "$font" -pointsize $((16 * scale)) -fill black \
            -annotate +$((316 * scale))+$((136 * scale)) '秘密の番号 1234' "$work/desktop.png"
    fi
    run_as=()
    user=$(id -un)
    if [ "$(id -u)" -eq 0 ]; then
        user=tessarin-e2e
        if ! id "$user" >/dev/null 2>&1; then
            useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
                "$user" 2>/dev/null || id "$user" >/dev/null 2>&1 ||
                skip "cannot create the unprivileged user $user"
        fi
        chown -R "$user" "$work"
        run_as=(runuser -u "$user" --)
    fi
    # What D-Bus starts for the session (the portals, the permission store, ...) runs under the
    # session's bus, and a daemon leaves the tree: all carry the session's runtime folder.
    proc_env "XDG_RUNTIME_DIR=$work/run" "$user"
    status=0
    proc_run "${run_as[@]}" env -i PATH="$PATH" HOME="$work" LANG=C.UTF-8 TMPDIR="$work/tmp" \
        TESSARIN_PROCS="$TESSARIN_PROCS" TESSARIN_E2E_FAIL="${TESSARIN_E2E_FAIL:-}" \
        dbus-run-session -- "$work/scripts/wayland_e2e.sh" --session "$work" "$scale" \
        "${TESSARIN_APP_ID:?}" "${probe:+portal}${pointer:+editor}" ||
        status=$?
    if [ -n "$shot" ] && [ -s "$work/capture-mode.png" ]; then cp "$work/capture-mode.png" "$shot"; fi
    exit "$status"
fi

# ---- inside the session, as the unprivileged user
work=$2
scale=$3
app_id=$4
mode=${5:-}
export XDG_RUNTIME_DIR=$work/run WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
cat >"$work/sway.config" <<EOF
output HEADLESS-1 resolution 1280x800 position 0 0 scale $scale bg $work/desktop.png fill
default_border none
default_floating_border none
EOF
sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
proc_track $!
wayland_socket() { ls "$XDG_RUNTIME_DIR" | grep -E '^wayland-[0-9]+$' | head -n1; }
has_wayland_socket() { [ -n "$(wayland_socket)" ]; }
wait_for has_wayland_socket || { cat "$work/sway.log"; skip "sway did not start here"; }
export WAYLAND_DISPLAY=$(wayland_socket)
SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -n1)
export SWAYSOCK
tree() { swaymsg -t get_tree; }
has_window() { tree | grep -q "\"app_id\": \"$app_id\""; }
# The program's own window full screen (sway's workspaces carry a fullscreen_mode too; in its
# tree a window names its full-screen mode a few keys before its app id).
is_full_screen() {
    tree | tr -d ' \n' | grep -q "\"fullscreen_mode\":1,\"sticky\":[a-z]*,\"pid\":[0-9]*,\"app_id\":\"$app_id\""
}
leaves_full_screen() { ! is_full_screen; }
# The tool bar's own window, of a fixed size, floats; a message or dialog is the program's second
# window.
windows_of_program() { tree | grep -c "\"app_id\": \"$app_id\""; }
dialog_open() { [ "$(windows_of_program)" -ge 2 ]; }
dialog_closed() { [ "$(windows_of_program)" -eq 1 ]; }
# Pixels of the output (the screenshot is at the output's own resolution).
W=$((1280)) H=$((800))

cd "$work/app"
# The portal and its back-ends are started by D-Bus (the program asks the portal what it offers
# at start); they find the session through the activation environment, with only the wlr and
# gtk back-ends.
export XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland XDG_DESKTOP_PORTAL_DIR=$work/portals
dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.UpdateActivationEnvironment \
    "dict:string:string:WAYLAND_DISPLAY,$WAYLAND_DISPLAY,XDG_CURRENT_DESKTOP,sway,XDG_RUNTIME_DIR,$XDG_RUNTIME_DIR,XDG_SESSION_TYPE,wayland,SWAYSOCK,$SWAYSOCK,GDK_BACKEND,wayland,XDG_DESKTOP_PORTAL_DIR,$XDG_DESKTOP_PORTAL_DIR,HOME,$HOME" \
    >/dev/null
if [ "$mode" = portal ]; then
    # xdg-desktop-portal-wlr needs PipeWire running.
    pipewire >"$work/pipewire.log" 2>&1 &
    proc_track $!
    wait_for test -S "$XDG_RUNTIME_DIR/pipewire-0" || fail "PipeWire did not start"
    # A desktop's portal runs from the login on; here the first call starts it with its
    # back-ends. xdg-desktop-portal-wlr 0.6 can leave a call that came in during its own start
    # unanswered until another message arrives (emersion/xdg-desktop-portal-wlr#281), and the
    # portal then waits 25 s for it: the back-end is started first and pinged until it answers.
    ping() {
        dbus-send --session --print-reply --reply-timeout="$2" --dest="$1" \
            /org/freedesktop/portal/desktop org.freedesktop.DBus.Peer.Ping >/dev/null
    }
    wait_for ping org.freedesktop.impl.portal.desktop.wlr 500 ||
        fail "xdg-desktop-portal-wlr did not start"
    ping org.freedesktop.portal.Desktop 30000 || fail "the desktop portal did not start"
    grim "$work/ref.png"
    note "portal Screenshot"
    ./portal_probe "$work/portal.png" "$W" "$H" 2>"$work/probe.log" &
    probe_pid=$!
    proc_track "$probe_pid"
    # The Access dialog asks whether to allow the screenshot: Return answers yes.
    for i in $(seq 1 40); do
        has_ended "$probe_pid" && break
        sleep 0.5
        wtype -k Return 2>/dev/null || true
    done
    probe_status=0
    wait "$probe_pid" || probe_status=$?
    cat "$work/probe.log"
    [ "$probe_status" -ne 3 ] || fail "no screenshot portal answered on the session bus"
    [ "$probe_status" -eq 0 ] || fail "no picture through the portal"
    same_picture "$work/ref.png" "$work/portal.png" || fail "the portal's picture differs from grim's"
    if [ -n "${TESSARIN_E2E_FAIL:-}" ]; then
        QT_QPA_PLATFORM=wayland ./tessarin >"$work/tessarin.log" 2>&1 &
        proc_track $!
        wait_for has_window || fail "no tool bar window"
        ps -o pid=,args= -u "$(id -u)" | sed 's/^/  running: /'
        [ "$TESSARIN_E2E_FAIL" = hang ] && { echo "waiting for the time-out"; sleep infinity; }
        fail "deliberate failure (TESSARIN_E2E_FAIL)"
    fi
    echo "PASS wayland portal"
    exit 0
fi
# The desktop without the tool bar, as the capture must see it (the tool bar keeps out of the
# picture), taken before the program starts; nothing else on it changes.
wait_for sh -c 'grim - >/dev/null' || fail "grim cannot take the output's picture"
sleep 0.5
grim "$work/ref.png"
[ "$($IM_CONVERT "$work/ref.png" -format '%wx%h' info:)" = "${W}x${H}" ] ||
    fail "grim's picture is not ${W}x${H}"

# The program's Wayland requests are logged (WAYLAND_DEBUG) for the check of what it draws on
# the way back from full screen.
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client ./tessarin >"$work/tessarin.log" 2>&1 &
tessarin_pid=$!
proc_track "$tessarin_pid"
wait_for has_window || fail "no tool bar window"
wait_for test -S "$XDG_RUNTIME_DIR/tessarin-$WAYLAND_DISPLAY.socket" ||
    fail "the program does not listen for commands"
sleep 0.5

if [ "$mode" = editor ]; then
    tmp=$work
    # One pointer device for the whole test (a new one makes the program bind its pointer anew);
    # each command waits for virtual_pointer's "ok", given once sway has taken it.
    coproc POINTER { exec ./virtual_pointer 2>"$work/pointer.log"; }
    proc_track "$POINTER_PID"
    pointer() {
        local reply=
        echo "$*" >&"${POINTER[1]}"
        read -r -t 5 reply <&"${POINTER[0]}" && [ "$reply" = ok ] ||
            fail "virtual_pointer did not take '$*': $(cat "$work/pointer.log")"
    }
    # drag X0 Y0 X1 Y1: the left button held from one point to the other (logical units), through
    # a midpoint
    drag() {
        pointer move "$1" "$2"
        pointer sleep 100
        pointer down
        pointer sleep 50
        pointer move $((($1 + $3) / 2)) $((($2 + $4) / 2))
        pointer sleep 50
        pointer move "$3" "$4"
        pointer sleep 100
        pointer up
        sleep 0.3
    }
    pointer move $((W / scale - 40)) 20
    # copy OUT: [F1], the clipboard's PNG read with wl-paste, the confirmation closed with Return
    copy() {
        wl-copy --clear
        wtype -s 300 -k F1
        wait_for sh -c 'wl-paste --list-types | grep -qx image/png' ||
            fail "[F1]: no image/png on the clipboard"
        wl-paste -t image/png >"$1"
        sleep 0.3
        wtype -s 300 -k Return
        wait_for dialog_closed || fail "Return did not close the confirmation"
    }
    # px VALUE...: logical units to the output's pixels, comma separated
    px() { local v out=(); for v in "$@"; do out+=($((v * scale))); done; (IFS=,; echo "${out[*]}"); }

    note "tessarin --capture, mark-up drawn with the pointer at scale $scale"
    ./tessarin --capture || fail "--capture was not delivered"
    wait_for is_full_screen || fail "capture mode did not go full screen"
    sleep 0.7
    # The frame over 100,80..500,340 (units), a box dragged from 140,200 to 240,280, a redaction
    # from 300,100 to 460,160 over the text (310,110..450,150).
    fx=100 fy=80 fw=400 fh=260
    drag $fx $fy $((fx + fw)) $((fy + fh))
    wtype -s 200 -k b
    drag 140 200 240 280
    wtype -s 200 -k d
    drag 300 100 460 160
    wtype -s 200 -k v
    pointer move $((W / scale - 40)) 20
    sleep 0.5
    grim "$work/capture-mode.png"
    copy "$work/marked.png"
    size=$($IM_CONVERT "$work/marked.png" -format '%wx%h' info:)
    [ "$size" = "$((fw * scale))x$((fh * scale))" ] ||
        fail "the copy is $size, want $((fw * scale))x$((fh * scale)) (the frame in the output's pixels)"
    crop_of "$work/ref.png" "$((fw * scale))x$((fh * scale))+$((fx * scale))+$((fy * scale))" \
        "$work/region.png"
    # The marks' boxes in the copy (room for the line width), in the copy's pixels.
    box=$(px $((130 - fx)) $((190 - fy)) $((250 - fx)) $((290 - fy)))
    redaction=$(px $((290 - fx)) $((90 - fy)) $((470 - fx)) $((170 - fy)))
    # outside_equal COPY BOX...: outside the boxes the copy is grim's picture of the region
    outside_equal() {
        local copy=$1
        shift
        masked "$copy" "$work/m1.png" "$@"
        masked "$work/region.png" "$work/m2.png" "$@"
        same_picture "$work/m1.png" "$work/m2.png"
    }
    # inside COPY X0,Y0,X1,Y1 OUT: that part (corners included) of the copy
    inside() {
        local a b c d
        IFS=, read -r a b c d <<<"$2"
        crop_of "$1" "$((c - a + 1))x$((d - b + 1))+$a+$b" "$3"
    }
    outside_equal "$work/marked.png" "$box" "$redaction" ||
        fail "outside the marks the copy is not grim's picture of the framed region"
    inside "$work/marked.png" "$box" "$work/a.png"
    inside "$work/region.png" "$box" "$work/b.png"
    ! same_picture "$work/a.png" "$work/b.png" 2>/dev/null || fail "the box is not in the copy"
    # The redaction covers the pixels of the dragged units: 300..459 x 100..159.
    covered="$((160 * scale))x$((60 * scale))+$(((300 - fx) * scale))+$(((100 - fy) * scale))"
    crop_of "$work/region.png" "$covered" "$work/a.png"
    $IM_CONVERT -size "$((160 * scale))x$((60 * scale))" xc:white "$work/b.png"
    ! same_picture "$work/a.png" "$work/b.png" 2>/dev/null || fail "no text on the screen to redact"
    crop_of "$work/marked.png" "$covered" "$work/redacted.png"
    all_black "$work/redacted.png" || fail "under the redaction not every pixel is black"
    # Just around it, the screen's pixels: the redaction is no larger than dragged.
    exact=$(((300 - fx) * scale)),$(((100 - fy) * scale))
    exact+=,$(((460 - fx) * scale - 1)),$(((160 - fy) * scale - 1))
    outside_equal "$work/marked.png" "$box" "$exact" ||
        fail "the redaction covers more than the dragged pixels"

    note "[Ctrl]+[Z] takes the redaction back, then the box"
    wtype -s 200 -M ctrl -k z -m ctrl
    sleep 0.3
    copy "$work/undone1.png"
    outside_equal "$work/undone1.png" "$box" ||
        fail "after one [Ctrl]+[Z] the copy is not the screen beside the box"
    inside "$work/undone1.png" "$box" "$work/a.png"
    inside "$work/region.png" "$box" "$work/b.png"
    ! same_picture "$work/a.png" "$work/b.png" 2>/dev/null || fail "one [Ctrl]+[Z] took the box too"
    wtype -s 200 -M ctrl -k z -m ctrl
    sleep 0.3
    copy "$work/undone2.png"
    same_picture "$work/undone2.png" "$work/region.png" ||
        fail "after two [Ctrl]+[Z] the copy is not grim's picture of the framed region"

    note "a drag inside the frame moves it"
    drag 300 300 340 320
    pointer move $((W / scale - 40)) 20
    sleep 0.3
    copy "$work/moved.png"
    crop_of "$work/ref.png" "$((fw * scale))x$((fh * scale))+$(((fx + 40) * scale))+$(((fy + 20) * scale))" \
        "$work/want.png"
    same_picture "$work/moved.png" "$work/want.png" ||
        fail "after the drag the copy is not the region 40,20 units further"
    wtype -s 300 -k Escape
    wait_for leaves_full_screen || fail "[Esc] did not return to the tool bar"
    ./tessarin --quit || fail "--quit was not delivered"
    wait_for has_ended "$tessarin_pid" || fail "the program did not end"
    echo "PASS wayland editor scale $scale"
    exit 0
fi

note "tessarin --capture"
./tessarin --capture || fail "--capture was not delivered"
wait_for is_full_screen || fail "capture mode did not go full screen"
sleep 0.7
grim "$work/frozen.png"
cp "$work/frozen.png" "$work/capture-mode.png"

# The frozen picture equals the output's picture everywhere but on the frame and the pointer
# marker near the top-left corner (15 units in, 70 units wide; the marker trails the pointer).
keep_out=$((130 * scale))
mask() { $IM_CONVERT "$1" -alpha off -fill black -draw "rectangle 0,0 $keep_out,$keep_out" "$2"; }
mask "$work/ref.png" "$work/ref-masked.png"
mask "$work/frozen.png" "$work/frozen-masked.png"
same_picture "$work/ref-masked.png" "$work/frozen-masked.png" ||
    fail "the frozen picture differs from grim's picture of the output"

note "[F1] and wl-paste"
wtype -s 300 -k F1
wait_for sh -c 'wl-paste --list-types | grep -qx image/png' || fail "no image/png on the clipboard"
wl-paste -t image/png >"$work/clip.png"
size=$((70 * scale))
crop_of "$work/ref.png" "${size}x${size}+$((15 * scale))+$((15 * scale))" "$work/want.png"
same_picture "$work/clip.png" "$work/want.png" || fail "clipboard picture is not the framed region"
# The confirmation opens over the full-screen window, and sway leaves the keyboard there: the
# keys typed there answer it.
wait_for dialog_open || fail "no confirmation after [F1]"
wtype -s 300 -k Return
wait_for dialog_closed || fail "Return did not close the confirmation"

note "[F2] and a PNG file named in the save dialog"
wtype -s 300 -k F2
wait_for dialog_open || fail "no save dialog after [F2]"
wtype -s 300 -M ctrl a -m ctrl -s 100 "$work/saved.png" -s 200 -k Return
wait_for test -s "$work/saved.png" || fail "the save dialog did not take the typed name"
wait_for dialog_closed || fail "the save dialog stays open"
same_picture "$work/saved.png" "$work/want.png" || fail "the saved PNG is not the framed region"

note "[Esc]"
wtype -s 300 -k Escape
wait_for leaves_full_screen || fail "[Esc] did not return to the tool bar"

note "five more trips into capture mode and back: the tool bar stays where it is"
# Where the tool bar is: what differs from the desktop without it.
bounds() { $IM_CONVERT "$work/ref.png" "$1" -compose difference -composite -threshold 0 -format '%@' info:; }
sleep 0.5
grim "$work/toolbar.png"
place=$(bounds "$work/toolbar.png")
width=${place%%x*}
[ "$width" -gt 0 ] && [ "$width" -lt $((400 * scale)) ] || fail "no tool bar in grim's picture ($place)"
for i in 1 2 3 4 5; do
    ./tessarin --capture || fail "--capture was not delivered"
    wait_for is_full_screen || fail "round $i: capture mode did not go full screen"
    sleep 0.5
    wtype -s 300 -k Escape
    wait_for leaves_full_screen || fail "round $i: [Esc] did not return to the tool bar"
    sleep 0.5
    grim "$work/back.png"
    now=$(bounds "$work/back.png")
    [ "$now" = "$place" ] || fail "round $i: the tool bar came back at $now, not at $place"
done
# From the end of full screen to sway's answer with the tool bar's size, the window shows its
# last frame: a frame drawn meanwhile would be the tool bar's look at the full screen's size
# (its title strip above a grey field), flashed on the way back.
drawn_on_the_way_back() {
    awk '
        /get_xdg_surface\(new id xdg_surface@/ {
            match($0, /xdg_surface@[0-9]+/); xs = substr($0, RSTART, RLENGTH)
            match($0, /wl_surface@[0-9]+\)/); surface_of[xs] = substr($0, RSTART, RLENGTH - 1)
        }
        /get_toplevel\(new id xdg_toplevel@/ {
            match($0, /xdg_surface@[0-9]+/); xs = substr($0, RSTART, RLENGTH)
            match($0, /new id xdg_toplevel@[0-9]+/); surface_of[substr($0, RSTART + 7, RLENGTH - 7)] = surface_of[xs]
        }
        /-> xdg_toplevel@[0-9]+\.unset_fullscreen\(\)/ {
            match($0, /xdg_toplevel@[0-9]+/); leaving = substr($0, RSTART, RLENGTH); returns++
        }
        leaving != "" && $0 ~ "-> " surface_of[leaving] "\\.attach\\(" { drawn++ }
        leaving != "" && $0 !~ /->/ && $0 ~ leaving "\\.configure\\(" { leaving = "" }
        END { printf "%d %d\n", returns, drawn }' "$work/tessarin.log"
}
read -r returns drawn < <(drawn_on_the_way_back)
echo "returns from full screen: $returns; frames drawn before sway's answer: $drawn"
[ "$returns" -ge 6 ] || fail "the Wayland log shows $returns returns from full screen, not 6"
[ "$drawn" = 0 ] || fail "$drawn frames drawn between the end of full screen and sway's answer"

note "a second start asks sway to bring the tool bar forward"
# The tool bar's view as sway sees it: "FOCUSED URGENT".
view_state() {
    swaymsg -t get_tree |
        jq -r --arg id "$app_id" '.. | objects
               | select(.app_id? == $id and (.type == "con" or .type == "floating_con"))
               | "\(.focused) \(.urgent)"' | head -n1
}
second_start() {
    ./tessarin >"$work/second.log" 2>&1 || fail "the second start failed: $(cat "$work/second.log")"
    [ "$(wc -l <"$work/second.log")" = 1 ] && grep -q 'already running' "$work/second.log" ||
        fail "the second start did not say it in one line: $(cat "$work/second.log")"
}
# Another workspace has the focus. By default sway marks a window that asks for the focus
# urgent; told to, it gives it the focus.
swaymsg workspace 2 >/dev/null
second_start
wait_for eval '[ "$(view_state)" = "false true" ]' ||
    fail "sway did not mark the tool bar urgent: $(view_state)"
swaymsg focus_on_window_activation focus >/dev/null
second_start
wait_for eval '[ "$(view_state)" = "true false" ]' ||
    fail "sway did not give the tool bar the focus: $(view_state)"

note "tessarin --quit"
[ ! -e Tessarin.ini ] || fail "settings written before the close"
./tessarin --quit || fail "--quit was not delivered"
wait_for has_ended "$tessarin_pid" || fail "the program did not end"
[ -s Tessarin.ini ] || fail "no settings file written at the close"
if ./tessarin --capture 2>"$work/no-instance.log"; then fail "--capture without a program succeeded"; fi
grep -q 'no running Tessarin' "$work/no-instance.log" || fail "--capture without a program said nothing"
echo "PASS wayland scale $scale"
