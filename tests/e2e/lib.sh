# Helpers for the end-to-end tests: run inside tests/with-xvfb.sh, drive the real program with
# xdotool (XTEST), read the clipboard with xclip and compare pictures with ImageMagick.
# Sourcing it also sources processes.sh: every process a script starts is ended on every way
# out (track it with proc_track; set no trap of your own, use proc_on_exit).
set -euo pipefail
# shellcheck source=processes.sh
. "$(dirname "${BASH_SOURCE[0]}")/processes.sh"

IM_CONVERT=/usr/bin/convert     # the real ImageMagick, whatever else is first on PATH
IM_COMPARE=/usr/bin/compare
IM_IMPORT=/usr/bin/import

fail() {
    e2e_stopped=1
    echo "FAIL: $*" >&2
    program_report
    exit 1
}
note() { echo "--- $*"; }
# A command that fails outside a test of its own ends the script (set -e): say which.
set -E
trap '[ -n "${e2e_stopped:-}" ] || { e2e_stopped=1
    echo "FAIL: $(basename "${BASH_SOURCE[0]}"):$LINENO: \"$BASH_COMMAND\" failed" >&2
    program_report; }' ERR
# Whether the program still runs, and the end of its output.
program_report() {
    [ -n "${PID:-}" ] || return 0
    has_ended "$PID" && echo "--- the program has ended" >&2
    [ -s "${WORK:-}/out.log" ] && { echo "--- its output:" >&2; tail -n 20 "$WORK/out.log" >&2; }
    return 0
}

# wait_for COMMAND...: retries for up to 10 s
wait_for() {
    local i
    for i in $(seq 1 100); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    return 1
}

# Starts the program from a copy in its own folder, so its settings file lands there.
start_tessarin() {  # start_tessarin BINARY [ENV=VALUE...]
    local bin=$1
    shift
    WORK=$(mktemp -d)
    proc_folder "$WORK"
    cp "$bin" "$WORK/tessarin"
    # exec: $! is then the program itself, not a shell around it
    (cd "$WORK" && exec env "$@" ./tessarin >"$WORK/out.log" 2>&1) &
    PID=$!
    proc_track "$PID"
    wait_for xdotool search --all --onlyvisible --pid "$PID" --name '^Tessarin$' ||
        fail "no tool bar window"
    WIN=$(xdotool search --all --onlyvisible --pid "$PID" --name '^Tessarin$' | head -n1)
    sleep 0.5
}

stop_tessarin() { proc_end "$PID"; }

# window_geometry WIN -> sets GX GY GWIDTH GHEIGHT: the client area on the root window
# (xwininfo's absolute position; xdotool's is off by the frame under some window managers)
window_geometry() {
    local info
    info=$(xwininfo -id "$1")
    GX=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
    GY=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
    GWIDTH=$(awk '/^ *Width:/ {print $2}' <<<"$info")
    GHEIGHT=$(awk '/^ *Height:/ {print $2}' <<<"$info")
}

# outer_geometry WIN -> sets FL FR FT FB (the window manager's _NET_FRAME_EXTENTS, 0 without
# one) and OX OY OW OH: the window with its frame, on the root window
outer_geometry() {
    window_geometry "$1"
    local e
    e=$(xprop -id "$1" _NET_FRAME_EXTENTS | grep -o '= [0-9, ]*$' | tr -d '=,' || true)
    read -r FL FR FT FB <<<"${e:-0 0 0 0}"
    OX=$((GX - FL)); OY=$((GY - FT))
    OW=$((GWIDTH + FL + FR)); OH=$((GHEIGHT + FT + FB))
}

# Clicks at a point of the root window.
click_at() { xdotool mousemove --sync "$1" "$2" click 1; }

# same_picture A B: the two pictures have the same size and identical pixels
same_picture() {
    local sa sb
    sa=$($IM_CONVERT "$1" -format '%wx%h' info:)
    sb=$($IM_CONVERT "$2" -format '%wx%h' info:)
    [ "$sa" = "$sb" ] || { echo "size $sa != $sb" >&2; return 1; }
    local diff
    diff=$($IM_COMPARE -metric AE "$1" "$2" null: 2>&1 || true)
    [ "$diff" = "0" ] || { echo "$diff pixels differ" >&2; return 1; }
}

# keep_pictures NAME FILE...: a failed comparison's pictures, with the screen as it is now, go to
# failed-NAME-TIME/ in the test's working folder (CTest's build/tests/e2e), to be looked at
keep_pictures() {
    local dir
    dir=$PWD/failed-$1-$(date +%H%M%S)
    shift
    mkdir -p "$dir" && cp "$@" "$dir/" && screenshot "$dir/screen-now.png" &&
        echo "the pictures are kept in $dir" >&2
}

# crop_of SOURCE WxH+X+Y OUT
crop_of() { $IM_CONVERT "$1" -crop "$2" +repage -alpha off "$3"; }

screenshot() { $IM_IMPORT -window root "$1"; }

# masked PICTURE OUT X0,Y0,X1,Y1...: the rectangles (corners included) painted out in magenta
masked() {
    local in=$1 out=$2 r
    shift 2
    local args=() a b c d
    for r in "$@"; do
        IFS=, read -r a b c d <<<"$r"
        args+=(-draw "rectangle $a,$b $c,$d")
    done
    $IM_CONVERT "$in" -alpha off -fill magenta "${args[@]}" "$out"
}

# all_black PICTURE: every pixel is (0,0,0); scratch files in $tmp
all_black() {
    $IM_CONVERT -size "$($IM_CONVERT "$1" -format '%wx%h' info:)" xc:black "$tmp/black.png"
    $IM_CONVERT "$1" -alpha off "$tmp/plain.png"
    same_picture "$tmp/plain.png" "$tmp/black.png"
}

# hold_keys KEY...: presses the keys in order, holds them 0.2 s (ten shortcut polls), releases
# them in reverse order
hold_keys() {
    local keys=("$@") i
    xdotool keydown "${keys[@]}"
    sleep 0.2
    for ((i = ${#keys[@]} - 1; i >= 0; i--)); do xdotool keyup "${keys[i]}"; done
}

# is_size WIN WxH: the window's client area has that size
is_size() { window_geometry "$1"; [ "${GWIDTH}x${GHEIGHT}" = "$2" ]; }

# is_outer_size WIN WxH: the window with its window manager's frame has that size
is_outer_size() { outer_geometry "$1"; [ "${OW}x${OH}" = "$2" ]; }

# is_minimised WIN: the window manager shows the window as hidden (EWMH) or iconic (ICCCM)
is_minimised() {
    xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN ||
        xprop -id "$1" WM_STATE | grep -q 'window state: Iconic'
}

# has_ended PID: the process is gone
has_ended() { ! kill -0 "$1" 2>/dev/null; }

# scratch: a temporary folder in $tmp, removed on every way out
scratch() {
    tmp=$(mktemp -d)
    proc_folder "$tmp"
}

# authorise_screenshots EXECUTABLE NAME [DESKTOP_FILE]: KWin (Plasma) hands its screenshots
# (org.kde.KWin.ScreenShot2) to a process whose executable is the Exec of an application's
# desktop entry listing the interface under X-KDE-DBUS-Restricted-Interfaces. Writes NAME.desktop
# into the user's own applications folder, from DESKTOP_FILE (an installed program's entry, its
# Exec pointed at EXECUTABLE) or a minimal entry of its own.
authorise_screenshots() {
    local exe=$1 name=$2 entry=${3:-}
    local dir=${XDG_DATA_HOME:-$HOME/.local/share}/applications
    mkdir -p "$dir"
    if [ -n "$entry" ]; then
        sed "s|^Exec=[^ ]*|Exec=$exe|" "$entry" >"$dir/$name.desktop"
    else
        printf '%s\n' '[Desktop Entry]' Type=Application "Name=$name" "Exec=$exe" NoDisplay=true \
            X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2 >"$dir/$name.desktop"
    fi
}
