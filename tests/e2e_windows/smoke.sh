#!/usr/bin/env bash
# Smoke test of the Windows program under wine: runs tessarin.exe from a release folder copied to
# a temporary place at 96, 144 and 192 DPI (wine's HKCU\Control Panel\Desktop LogPixels) and
# checks each time the tool bar window, the capture mode, that [F1] hands over exactly the framed
# pixels of the screen (at 150 % a 70 x 70 frame is 105 x 105 picture pixels), that [Esc] brings
# the tool bar back to its place, and the settings file written on close. Last, with the settings
# file made read-only: the close asks whether to close without saving; "No" keeps the program,
# "Yes" ends it, and the file is left as it was. The commands to the running program go
# through its named pipe: a second start brings it forward and ends, --capture enters capture
# mode, --quit there is refused with the reason, --quit in the tool bar state closes it.
# All of this on a Japanese Windows (wine's locale from LC_ALL=ja_JP.UTF-8), but for one start
# on an English one, where the tool bar's hint and the About window are shown in English for
# the screenshots.
#   smoke.sh [BUILD_DIR]        (default build-win; TESSARIN_SMOKE_DPI="96 144 192" to choose)
# Needs: DISPLAY (an Xvfb without a window manager), WINEPREFIX prepared by scripts/test-windows.sh
# (wine draws the window frames itself there: X11 Driver "Decorated"="N").
# Screenshots go to BUILD_DIR/smoke/.
#
# Sizes under wine: Qt counts the outer size of a fixed-size window without the resize borders
# at the left, right and bottom, as Windows 10 and later draw them invisibly. wine paints those
# borders (4 pixels at 96 DPI, 5 at 144 and 192), so the X window of the 150 x 60 tool bar is
# 158 x 64 at 96 DPI; its client area starts one border from the left and one border, the
# caption (18 pixels at 96 DPI, scaled) and one line from the top.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../e2e/processes.sh
. "$repo/tests/e2e/processes.sh"
build=${1:-$repo/build-win}
art=$build/smoke
dpis=${TESSARIN_SMOKE_DPI:-96 144 192}
readonly outer_w=150 outer_h=60

[ -n "${DISPLAY:-}" ] || { echo "smoke: no DISPLAY" >&2; exit 2; }
rm -rf "$art"
mkdir -p "$art"
work=$(mktemp -d)
proc_folder "$work"
app=
# The wine prefix outlives this test: leave it at 96 DPI whatever happened (once the program
# has been ended).
proc_on_exit '[ "${dpi:-96}" = 96 ] || set_dpi 96 || true'

failures=0
ok() { echo "smoke: ok   $*"; }
bad() {
    echo "smoke: FAIL $*"
    failures=$((failures + 1))
}
die() {
    bad "$*"
    echo "smoke: program log:"
    sed 's/^/  /' "$art/tessarin.log" 2>/dev/null || true
    exit 1
}

# geometry WINDOW -> "X Y W H" of the X window
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}
# wait_geometry WINDOW W H [X Y]: waits up to 10 s for that size (and place); prints what it saw
wait_geometry() {
    local g gx gy gw gh
    for _ in $(seq 1 100); do
        g=$(geometry "$1" 2>/dev/null || true)
        read -r gx gy gw gh <<<"$g"
        if [ "$gw" = "$2" ] && [ "$gh" = "$3" ] && { [ $# -lt 5 ] || [ "$gx $gy" = "$4 $5" ]; }; then
            echo "$g"
            return 0
        fi
        sleep 0.1
    done
    echo "$g"
    return 1
}

read -r screen_w screen_h <<<"$(xdotool getdisplaygeometry)"

# A known picture on the screen for the capture check: random bits, so that any shift, scaling
# or flip of the frozen picture shows up as many wrong pixels. xsetroot draws set bits in the
# foreground colour; reference.png is the same picture in colour.
convert -size "${screen_w}x${screen_h}" xc:gray50 -seed 7 +noise Random -channel G -separate \
    -threshold 50% -monochrome "$work/pattern.xbm"
convert "$work/pattern.xbm" -fill '#ff8000' -opaque black -fill '#0040c0' -opaque white \
    -type TrueColor "$work/reference.png"
xsetroot -bitmap "$work/pattern.xbm" -fg '#ff8000' -bg '#0040c0'

# same_picture SHOT RECT...: prints how many pixels of the screenshot differ from the reference
# outside the rectangles given as "x0,y0 x1,y1" (both images get them painted black)
same_picture() {
    local shot=$1 n
    shift
    local draw=()
    for r in "$@"; do draw+=(-draw "rectangle $r"); done
    convert "$shot" -fill black "${draw[@]}" "$work/a.png"
    convert "$work/reference.png" -fill black "${draw[@]}" "$work/b.png"
    n=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)
    echo "$n of $((screen_w * screen_h)) pixels differ"
    [ "$n" = 0 ]
}

# framed_pixels PICTURE SIZE X Y: whether the picture equals the reference's SIZE x SIZE pixels
# at X,Y or within 3 pixels of it (Qt's logical units need not fall on whole pixels, so the
# frame's place is an estimate); prints the place where it does
# A pin, from capture mode with the frame at X,Y (screen pixels, SIZE a side): the frame ten
# steps of ten pixels down (away from the tool bar, which stays above a pin), [F3] pins the
# framed pixels at the frame's place, which the screen then shows.
pin_region() {
    local name=$1 dpi=$2 size=$3 x=$4 y=$5 i n
    for i in 1 2 3 4 5 6 7 8 9 10; do xdotool key ctrl+Down; done
    sleep 0.5
    xdotool key F3
    sleep 2
    import -window root -depth 8 -crop "${size}x${size}+$x+$((y + 100))" +repage "$art/pin-$dpi.png"
    convert "$work/reference.png" -crop "${size}x${size}+$x+$((y + 100))" +repage "$work/pin-want.png"
    n=$(compare -metric AE "$art/pin-$dpi.png" "$work/pin-want.png" null: 2>&1 || true)
    if [ "$n" = 0 ]; then
        ok "$name: [F3] pins the framed pixels where the frame was"
    else
        bad "$name: [F3]: the screen at the frame's place differs from the framed pixels in $n pixels"
    fi
}

# mark_region NAME DPI SIZE X Y: in capture mode with the frame's pixels at X,Y: [F] and a drag
# inside the frame draw a filled rectangle, which the next [F1] copies with the framed pixels;
# [Ctrl]+[Z] takes it back (the plain copy that follows shows it gone).
mark_region() {
    local name=$1 dpi=$2 size=$3 x=$4 y=$5 q clip=$art/marked-$2.png targets step
    q=$((size / 4))
    xdotool key f
    sleep 0.3
    xdotool mousemove $((x + q)) $((y + q))
    sleep 0.2
    xdotool mousedown 1
    for step in 1 2 3 4 5 6 7 8; do
        sleep 0.05
        xdotool mousemove $((x + q + step * q / 4)) $((y + q + step * q / 4))
    done
    sleep 0.1
    xdotool mouseup 1
    sleep 0.3
    import -window root -depth 8 -crop "$((size * 5))x$((size * 3))+$((x - size))+$((y - size))" +repage \
        "$art/markup-$dpi.png"
    xdotool key v F1
    sleep 1.5
    targets=$(timeout 10 xclip -selection clipboard -t TARGETS -o 2>/dev/null | tr '\n' ' ' || true)
    if [[ " $targets " != *" image/png "* ]] ||
        ! timeout 10 xclip -selection clipboard -t image/png -o >"$clip"; then
        bad "$name: mark-up: no picture on the clipboard after [F1] (targets: $targets)"
    else
        # The frame's pixels lie within a pixel or two of X,Y (rounding at fractional scales):
        # the rows above the mark find them in the screen, then the mark's middle must differ.
        local at mid want_mid
        if ! at=$(framed_pixels "$clip" "$size" "$x" "$y" $((q - 6))); then
            bad "$name: mark-up: the copy's pixels above the mark are not the screen's near $x,$y"
        else
            mid=$(convert "$clip" -alpha off -format '%[pixel:p{'$((size / 2))','$((size / 2))'}]' info:)
            want_mid=$(convert "$work/reference.png" \
                -format '%[pixel:p{'$((${at%,*} + size / 2))','$((${at#*,} + size / 2))'}]' info:)
            if [ "$mid" != "$want_mid" ]; then
                ok "$name: mark-up: a drawn rectangle is copied with the framed pixels ($mid over $want_mid)"
            else
                bad "$name: mark-up: the middle of the copy is the screen's $mid: no mark drawn"
            fi
        fi
    fi
    xdotool key Return  # the confirmation message
    sleep 0.5
    xdotool key ctrl+z
    sleep 0.3
}

# framed_pixels PIC SIZE X Y [ROWS]: where the picture's pixels (its first ROWS rows, all by
# default) lie on the screen, within three pixels of X,Y; prints "X,Y"
framed_pixels() {
    local pic=$1 size=$2 x=$3 y=$4 rows=${5:-$2} dx dy n
    convert "$pic" -alpha off -type TrueColor -crop "${size}x${rows}+0+0" +repage "$work/pic.png"
    convert "$work/reference.png" -crop "$((size + 6))x$((rows + 6))+$((x - 3))+$((y - 3))" \
        +repage "$work/near.png"
    for dy in 0 -1 1 -2 2 -3 3; do
        for dx in 0 -1 1 -2 2 -3 3; do
            convert "$work/near.png" -crop "${size}x${rows}+$((3 + dx))+$((3 + dy))" +repage \
                "$work/want.png"
            n=$(compare -metric AE "$work/pic.png" "$work/want.png" null: 2>&1 || true)
            if [ "$n" = 0 ]; then
                echo "$((x + dx)),$((y + dy))"
                return 0
            fi
        done
    done
    return 1
}

"$repo/scripts/make-windows-release.sh" --no-zip "$work/tessarin" >/dev/null
folder=$work/tessarin
wine_reg() { "$repo/scripts/wine-run.sh" reg "$@" >/dev/null 2>&1; }

# Window geometry of the tool bar at the current DPI (set by set_dpi):
# px N: N logical pixels in device pixels, rounded
px() { echo $(((($1) * dpi + 48) / 96)); }

set_dpi() {
    dpi=$1
    wine_reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f
}

# The language of the Windows that wine plays: it takes the user's locale and display language
# from LC_ALL (ja_JP.UTF-8 gives ja-JP; LANG=C.UTF-8 alone gives en-US).
locale=ja_JP.UTF-8

# start_app NAME: starts tessarin.exe and waits for its tool bar window ($win)
start_app() {
    (cd "$folder" && exec env LC_ALL="$locale" "$repo/scripts/wine-run.sh" --bare "$folder/tessarin.exe") \
        >"$art/tessarin-$1.log" 2>&1 &
    app=$!
    proc_track "$app"
    win=
    for _ in $(seq 1 300); do
        win=$(xdotool search --name '^Tessarin$' 2>/dev/null | head -n1 || true)
        [ -n "$win" ] && break
        kill -0 "$app" 2>/dev/null || die "tessarin.exe ended before showing its window ($1)"
        sleep 0.1
    done
    [ -n "$win" ] || die "no window named Tessarin within 30 s ($1)"
}

# The tool bar's frame: border (left, right, bottom) from the X window's width; the client
# area's top-left inside the X window (client_x, client_y).
toolbar_frame() {
    local g gx gy gw gh
    for _ in $(seq 1 100); do
        read -r gx gy gw gh <<<"$(geometry "$win")"
        border=$(((gw - $(px $outer_w)) / 2))
        if [ "$border" -ge 3 ] && [ "$border" -le 8 ] && [ "$gh" = $(($(px $outer_h) + border)) ]; then
            client_x=$border
            client_y=$((border + $(px 18) + 1))
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# click_client X Y: clicks at a point (logical pixels) of the tool bar window's client area
click_client() {
    local gx gy gw gh
    read -r gx gy gw gh <<<"$(geometry "$win")"
    xdotool mousemove $((gx + client_x + $(px "$1"))) $((gy + client_y + $(px "$2"))) click 1
}

# close_app NAME: the tool bar's "X" button; the program must end with exit code 0
close_app() {
    click_client 70 10
    for _ in $(seq 1 150); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app" 2>/dev/null && die "tessarin.exe still runs 15 s after a click on X ($1)"
    local rc=0
    wait "$app" || rc=$?
    app=
    [ "$rc" = 0 ] && ok "$1: tessarin.exe ended with exit code 0" ||
        bad "$1: tessarin.exe ended with exit code $rc"
}

run_at_dpi() {
    local name="$dpi DPI" gx gy gw gh g size fx fy at
    start_app "$dpi"
    ok "$name: window Tessarin appeared"
    if toolbar_frame; then
        read -r gx gy gw gh <<<"$(geometry "$win")"
        ok "$name: tool bar is $(px $outer_w) x $(px $outer_h) (X window $gx $gy $gw $gh, border $border)"
    else
        bad "$name: tool bar X window is '$(geometry "$win")', expected $(px $outer_w) x $(px $outer_h) and its borders"
        border=$(px 4)
        client_x=$border
        client_y=$((border + $(px 18) + 1))
    fi
    read -r gx gy gw gh <<<"$(geometry "$win")"
    sleep 0.5
    import -window root -crop "$((gw + 240))x$((gh + 40))+$gx+$gy" "$art/toolbar-$dpi.png"
    if [ "$dpi" = 96 ]; then
        # The hint of the close button, in Japanese.
        xdotool mousemove $((gx + client_x + 70)) $((gy + client_y + 10))
        sleep 1.5
        import -window root -crop "$((gw + 240))x$((gh + 40))+$gx+$gy" "$art/toolbar-hint.png"
    fi

    click_client 10 10
    xdotool mousemove $((screen_w - 1)) $((screen_h - 1))
    if g=$(wait_geometry "$win" "$screen_w" "$screen_h" 0 0); then
        ok "$name: capture mode fills the screen ($g)"
        sleep 1
        import -window root -depth 8 "$art/capture-$dpi.png"
        # All but the selection frame, which starts 15 units right of and below where the
        # tool bar was, and the pointer marker, which trails the pointer in the corner.
        if r=$(same_picture "$art/capture-$dpi.png" \
            "$((gx - 20)),$((gy - 20)) $((gx + $(px 130))),$((gy + $(px 130)))" \
            "$((screen_w - $(px 100))),$((screen_h - $(px 100))) $screen_w,$screen_h"); then
            ok "$name: frozen picture shows the screen: $r"
        else
            bad "$name: frozen picture differs from the screen: $r"
        fi
    else
        bad "$name: capture mode: window is '$g', expected $screen_w x $screen_h at 0,0"
        import -window root "$art/capture-$dpi.png"
    fi

    # Before the copy: under wine, once a message has been open over capture mode, no press of
    # the mouse reaches the picture any more (the keys do).
    mark_region "$name" "$dpi" "$(px 70)" "$((gx + border + $(px 15)))" "$((gy + $(px 15)))"
    # [F1]: the framed pixels reach the clipboard (wine hands it to X clients): 70 x 70 units,
    # which are picture pixels, taken from where the frame is.
    xdotool key F1
    sleep 1.5
    local targets clip_type= clip
    targets=$(timeout 10 xclip -selection clipboard -t TARGETS -o 2>/dev/null | tr '\n' ' ' || true)
    for t in image/png image/bmp; do
        case " $targets " in *" $t "*) clip_type=$t; break ;; esac
    done
    size=$(px 70)
    fx=$((gx + border + $(px 15)))
    fy=$((gy + $(px 15)))
    clip=$art/clip-$dpi.${clip_type#image/}
    at=
    if [ -z "$clip_type" ] || ! timeout 10 xclip -selection clipboard -t "$clip_type" -o >"$clip"; then
        bad "$name: [F1]: no picture on the clipboard (targets: $targets)"
    elif [ "$(convert "$clip" -format '%wx%h' info: 2>/dev/null)" != "${size}x${size}" ]; then
        bad "$name: [F1]: the clipboard picture is $(convert "$clip" -format '%wx%h' info: 2>/dev/null), expected ${size}x${size}"
    elif at=$(framed_pixels "$clip" "$size" "$fx" "$fy"); then
        ok "$name: [F1] puts the framed ${size} x ${size} pixels on the clipboard ($clip_type, equal to the screen at $at)"
    else
        bad "$name: [F1]: the ${size} x ${size} clipboard picture is not the screen near $fx,$fy"
    fi
    xdotool key Return  # the confirmation message
    sleep 0.5
    [ -z "$at" ] || pin_region "$name" "$dpi" "$size" "${at%,*}" "${at#*,}"
    xdotool key Escape
    if g=$(wait_geometry "$win" "$gw" "$gh" "$gx" "$gy"); then
        ok "$name: [Esc] brings the tool bar back to its place ($g)"
    else
        bad "$name: after [Esc] the window is '$g', expected $gx $gy $gw $gh"
    fi

    close_app "$name"
    local expected=$'[waku]\ncolor=-16776961\n[kii]\nfontcolor=-10496\n[sKyMoj]\nchap=G\nmini=S\nclos=X'
    # The region of the last copy or pin, kept for [R] in a section of its own, in the monitor's
    # pixels: the pinned one, 100 pixels below the copied one.
    [ -n "$at" ] && expected+=$'\n[framing]\n'"lastRegion=${at%,*},$((${at#*,} + 100)),$size,$size"
    if [ -f "$folder/Tessarin.ini" ]; then
        cp "$folder/Tessarin.ini" "$art/"
        # Line ends and blank lines are the writer's choice; the sections, keys and order are not.
        local got
        got=$(sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' -e '/^[[:space:]]*$/d' "$folder/Tessarin.ini")
        if [ "$got" = "$expected" ]; then
            ok "$name: Tessarin.ini holds the defaults and the copied region"
        else
            bad "$name: Tessarin.ini differs from the defaults:"
            diff <(echo "$expected") <(echo "$got") | sed 's/^/  /' || true
        fi
    else
        bad "$name: no Tessarin.ini beside the program after closing"
    fi
}

# The message box that the close shows, a window of the program other than the tool bar.
wait_message_box() {
    local w
    for _ in $(seq 1 100); do
        for w in $(xdotool search --name '^Tessarin$' 2>/dev/null); do
            [ "$w" != "$win" ] && xwininfo -id "$w" 2>/dev/null | grep -q 'IsViewable' &&
                { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# A read-only settings file: the close shows why it cannot save and offers to close anyway.
read_only_settings() {
    local name="read-only Tessarin.ini" box before after
    printf '; protected by its owner\r\n[waku]\r\ncolor=-65536\r\n' >"$folder/Tessarin.ini"
    chmod a-w "$folder/Tessarin.ini"
    before=$(stat -c '%a %s %Y' "$folder/Tessarin.ini")
    start_app read-only
    toolbar_frame || true
    click_client 70 10
    if box=$(wait_message_box); then
        sleep 0.5
        import -window root "$art/close-read-only.png"
        xdotool key Return  # the default answer: No
        sleep 2
        if kill -0 "$app" 2>/dev/null && xwininfo -id "$win" | grep -q IsViewable; then
            ok "$name: \"No\" keeps the program and its tool bar"
        else
            bad "$name: \"No\" did not keep the program"
        fi
    else
        bad "$name: no message when the settings cannot be written"
    fi
    if kill -0 "$app" 2>/dev/null; then
        click_client 70 10
        if box=$(wait_message_box); then
            xdotool key y  # the button's mnemonic
            for _ in $(seq 1 150); do
                kill -0 "$app" 2>/dev/null || break
                sleep 0.1
            done
        fi
        if kill -0 "$app" 2>/dev/null; then
            bad "$name: \"Yes\" did not close the program"
        else
            local rc=0
            wait "$app" || rc=$?
            app=
            [ "$rc" = 0 ] && ok "$name: \"Yes\" closes the program (exit code 0)" ||
                bad "$name: \"Yes\" ended the program with exit code $rc"
        fi
    fi
    after=$(stat -c '%a %s %Y' "$folder/Tessarin.ini")
    if [ "$after" = "$before" ]; then
        ok "$name: the file is left as it was ($after)"
    else
        bad "$name: the file changed: '$before' -> '$after'"
    fi
    chmod u+w "$folder/Tessarin.ini"
}

# tessarin.exe run as a command beside the running one: its output, and its exit code in $rc
command_run() {
    rc=0
    out=$(cd "$folder" && timeout 60 "$repo/scripts/wine-run.sh" --bare "$folder/tessarin.exe" "$@" 2>&1) ||
        rc=$?
}

commands() {
    local name=commands out rc
    start_app commands
    toolbar_frame || true
    command_run
    if [ "$rc" = 0 ] && grep -q 'already running' <<<"$out"; then
        ok "$name: a second start ends at once with a note: $out"
    else
        bad "$name: a second start gave exit code $rc: $out"
    fi
    [ "$(xdotool search --onlyvisible --name '^Tessarin$' | wc -l)" = 1 ] &&
        ok "$name: one tool bar" || bad "$name: more than one window named Tessarin"
    # Without a window manager wine leaves a minimised window on the X screen: the program's
    # own answer tells whether Windows has it minimised.
    command_run --minimise
    command_run --minimise
    if grep -q 'minimised already' <<<"$out"; then
        command_run
        if [ "$rc" = 0 ] && grep -q 'restored' <<<"$out"; then
            command_run --minimise
            grep -q 'minimised the tool bar' <<<"$out" &&
                ok "$name: a second start restores the minimised tool bar" ||
                bad "$name: after the second start the tool bar is still minimised ($out)"
            command_run
        else
            bad "$name: a second start did not restore the minimised tool bar ($rc: $out)"
        fi
    else
        bad "$name: --minimise did not minimise ($rc: $out)"
    fi
    local gx gy gw gh g
    read -r gx gy gw gh <<<"$(geometry "$win")"
    command_run --capture
    if [ "$rc" = 0 ] && g=$(wait_geometry "$win" "$screen_w" "$screen_h" 0 0); then
        ok "$name: --capture enters capture mode ($out)"
    else
        bad "$name: --capture gave exit code $rc ($out), window '$(geometry "$win")'"
    fi
    command_run --quit
    if [ "$rc" = 1 ] && grep -q 'capture mode' <<<"$out" && kill -0 "$app" 2>/dev/null; then
        ok "$name: --quit in capture mode is refused with the reason: $out"
    else
        bad "$name: --quit in capture mode gave exit code $rc: $out"
    fi
    sleep 0.5
    xdotool key Escape
    wait_geometry "$win" "$gw" "$gh" "$gx" "$gy" >/dev/null || bad "$name: [Esc] did not return"
    command_run --quit
    for _ in $(seq 1 150); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    if [ "$rc" = 0 ] && ! kill -0 "$app" 2>/dev/null; then
        ok "$name: --quit closes the program: $out"
        wait "$app" || true
        app=
    else
        bad "$name: --quit gave exit code $rc ($out)"
    fi
    command_run --capture
    [ "$rc" = 1 ] && grep -q 'no running Tessarin' <<<"$out" &&
        ok "$name: without a program a command fails and says so" ||
        bad "$name: a command without a program gave exit code $rc: $out"
}

# An English Windows: the close button's hint and the About window, in English.
english_windows() {
    local name="English Windows" gx gy gw gh about
    locale=en_US.UTF-8
    start_app english
    toolbar_frame || true
    read -r gx gy gw gh <<<"$(geometry "$win")"
    # The pointer may rest where the button is, and wine passes on a move only once the pointer
    # is inside: two moves over the button.
    sleep 1
    xdotool mousemove $((gx + client_x + 68)) $((gy + client_y + 8))
    sleep 0.3
    xdotool mousemove $((gx + client_x + 70)) $((gy + client_y + 10))
    sleep 1.5
    import -window root -crop "$((gw + 240))x$((gh + 40))+$gx+$gy" "$art/toolbar-hint-en.png"
    click_client 30 10
    about=
    for _ in $(seq 1 100); do
        about=$(xdotool search --onlyvisible --name '^about Tessarin $' 2>/dev/null | head -n1 || true)
        [ -n "$about" ] && break
        sleep 0.1
    done
    if [ -n "$about" ]; then
        sleep 0.5
        read -r gx gy gw gh <<<"$(geometry "$about")"
        import -window root -crop "${gw}x${gh}+$gx+$gy" "$art/about-en.png"
        ok "$name: the About window appeared"
        # [Esc] closes it, once a click into its help text has given it the keyboard.
        xdotool mousemove $((gx + 300)) $((gy + 300)) click 1
        sleep 0.3
        xdotool key Escape
        for _ in $(seq 1 50); do
            xdotool search --onlyvisible --name '^about Tessarin $' >/dev/null 2>&1 || break
            sleep 0.1
        done
    else
        bad "$name: no About window"
    fi
    close_app "$name"
    locale=ja_JP.UTF-8
}

for d in $dpis; do
    set_dpi "$d"
    run_at_dpi
done
set_dpi 96
commands
english_windows
read_only_settings

if [ "$failures" -gt 0 ]; then
    echo "smoke: $failures check(s) failed; screenshots in $art"
    exit 1
fi
echo "smoke: passed; screenshots in $art"
