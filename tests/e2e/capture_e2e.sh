#!/usr/bin/env bash
# End to end: a known picture on the screen, "G" freezes it full screen, [F1] copies exactly the
# framed pixels, [F2] saves PNG and JPEG files, [Esc] gives back the 150 x 60 tool bar.
#   capture_e2e.sh TESSARIN SHOW_PICTURE SCENARIO [SET_PRIMARY]
# SCENARIO: one (one monitor), wm (the same under a window manager), two (tool bar on the right
# of two monitors), scale2 (Qt at 200 %, with a step of the arrow keys and drags that start and
# end on odd screen pixels), scale150two (Qt at 150 %, tool bar on the right of two monitors,
# the region saved as PNG), frame (the frame set by arrow keys, then drawn anew by a drag beside
# it, each copied while its size label shows), primary (as two, after the right monitor became
# the primary one while the program ran; SET_PRIMARY, the fourth argument, is
# tests/e2e/set_primary_monitor)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
bin=$1
show=$2
scenario=$3

read -r SW SH < <(xdpyinfo | awk '/dimensions:/ {split($2, a, "x"); print a[1], a[2]}')
managed=()
[ "$scenario" = wm ] && managed=(managed)
"$show" 0 0 "$SW" "$SH" "${managed[@]}" &
proc_track $!
sleep 1
scratch
screenshot "$tmp/ref.png"

scale=1
envs=()
case "$scenario" in
    one) ;;
    wm) ;;
    frame) ;;
    two | primary) ;;
    scale2) scale=2; envs=(QT_SCALE_FACTOR=2) ;;
    scale150two) scale=1.5; envs=(QT_SCALE_FACTOR=1.5) ;;
    *) fail "unknown scenario $scenario" ;;
esac

start_tessarin "$bin" "${envs[@]}"
if [ "$scenario" = primary ]; then
    "$4" tessarin-1 || fail "the right monitor did not become the primary one"
    sleep 0.5
fi
window_geometry "$WIN"
note "tool bar at ${GX},${GY} ${GWIDTH}x${GHEIGHT}"
[ "$scale" = 1 ] && { [ "$GWIDTH" -le 150 ] && [ "$GHEIGHT" -le 60 ] || fail "tool bar is ${GWIDTH}x${GHEIGHT}"; }

# Place the tool bar: on the right monitor for "two", somewhere inside otherwise.
if [ "$scenario" = two ] || [ "$scenario" = scale150two ] || [ "$scenario" = primary ]; then
    xdotool windowmove --sync "$WIN" 2000 100 || xdotool windowmove "$WIN" 2000 100
    monX=1920; monY=0; monW=1280; monH=1024
else
    xdotool windowmove --sync "$WIN" 300 200 || xdotool windowmove "$WIN" 300 200
    monX=0; monY=0; monW=$SW; monH=$SH
fi
sleep 0.5
window_geometry "$WIN"
tbX=$GX; tbY=$GY   # physical pixels of the client area's top-left corner
# The window's outer corner, frame included (a window manager's frame extents, else none).
read -r fl _ ft _ < <(xprop -id "$WIN" _NET_FRAME_EXTENTS | grep -o '[0-9, ]*$' | tr -d , ; echo 0 0 0 0)
outerX=$((tbX - ${fl:-0})); outerY=$((tbY - ${ft:-0}))
note "tool bar moved to $tbX,$tbY (outer corner $outerX,$outerY)"

# "G": the button sits at the tool bar's top-left corner.
times() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%d", a * b }'; }
click_at $((tbX + $(times 10 $scale))) $((tbY + $(times 10 $scale)))
# Full screen on the monitor (a fractional scale may round the size by a pixel).
full_screen() {
    window_geometry "$WIN"
    [ $((GWIDTH - monW)) -ge -1 ] && [ $((GWIDTH - monW)) -le 1 ] &&
        [ $((GHEIGHT - monH)) -ge -1 ] && [ $((GHEIGHT - monH)) -le 1 ]
}
wait_for full_screen || { xwininfo -id "$WIN"; fail "the window did not go full screen on the monitor"; }
sleep 0.7
screenshot "$tmp/frozen.png"
window_geometry "$WIN"
[ "$GX" = "$monX" ] && [ "$GY" = "$monY" ] || fail "capture window at $GX,$GY, want $monX,$monY"

# The frozen picture: far from the frame and the marker it equals the screen before.
crop_of "$tmp/frozen.png" "200x100+$((monX + monW - 300))+$((monY + monH - 200))" "$tmp/a.png"
crop_of "$tmp/ref.png" "200x100+$((monX + monW - 300))+$((monY + monH - 200))" "$tmp/b.png"
same_picture "$tmp/a.png" "$tmp/b.png" || fail "the frozen picture differs from the screen"

# The frame starts 15 units right of and below the tool bar's corner (the window's frame
# position, which is the client position when no window manager decorates it).
frameX=$(( (outerX - monX) + $(times 15 $scale) ))
frameY=$(( (outerY - monY) + $(times 15 $scale) ))
size=$(times 70 $scale)

# Where Qt's logical units do not map to whole pixels, the frame's place can be a pixel off the
# estimate: the picture must equal the screen's pixels at one place within two pixels of it.
matches_near() {  # matches_near PICTURE X Y SIZE
    local dx dy
    for dy in 0 -1 1 -2 2; do
        for dx in 0 -1 1 -2 2; do
            crop_of "$tmp/ref.png" "${4}x${4}+$(($2 + dx))+$(($3 + dy))" "$tmp/near.png"
            same_picture "$1" "$tmp/near.png" 2>/dev/null && return 0
        done
    done
    return 1
}

if [ "$scenario" = scale150two ]; then
    note "[F2] to PNG at 150 %"
    out="$tmp/saved.png"
    xdotool key F2
    sleep 1.5
    xdotool key ctrl+a
    xdotool type --delay 5 "$out"
    xdotool key Return
    wait_for test -s "$out" || fail "no PNG file written"
    sleep 0.3
    [ "$($IM_CONVERT "$out" -format '%wx%h' info:)" = "${size}x${size}" ] ||
        fail "saved PNG is $($IM_CONVERT "$out" -format '%wx%h' info:), want ${size}x${size}"
    matches_near "$out" $((monX + frameX)) $((monY + frameY)) "$size" ||
        fail "saved PNG is not the framed region at full resolution"
    xdotool key Escape
    sleep 0.5
    stop_tessarin
    echo "PASS $scenario"
    exit 0
fi

note "[F1]"
xdotool key F1
sleep 0.5
xclip -selection clipboard -t image/png -o >"$tmp/clip.png" || fail "no image/png on the clipboard"
crop_of "$tmp/ref.png" "${size}x${size}+$((monX + frameX))+$((monY + frameY))" "$tmp/want.png"
same_picture "$tmp/clip.png" "$tmp/want.png" || fail "clipboard picture is not the framed region"
xdotool key Return   # closes the confirmation message
sleep 0.3

# copy_equals WxH+X+Y: [F1] puts exactly that region of the screen on the clipboard
copy_equals() {
    xdotool key F1
    sleep 0.5
    xclip -selection clipboard -t image/png -o >"$tmp/clip-now.png" || fail "no image/png on the clipboard"
    crop_of "$tmp/ref.png" "$1" "$tmp/want-now.png"
    same_picture "$tmp/clip-now.png" "$tmp/want-now.png" || fail "clipboard picture is not $1"
    xdotool key Return   # closes the confirmation message
    sleep 0.3
}

if [ "$scenario" = frame ]; then
    note "arrow keys: right 3, down 2, [Shift]+right 5, [Ctrl]+[Shift]+down"
    xdotool key --delay 30 Right Right Right Down Down shift+Right shift+Right shift+Right \
        shift+Right shift+Right ctrl+shift+Down
    sleep 0.2
    copy_equals "75x80+$((monX + frameX + 3))+$((monY + frameY + 2))"

    note "a frame drawn up and to the left, beside the old one"
    xdotool mousemove --sync $((monX + 700)) $((monY + 600)) mousedown 1 \
        mousemove --sync $((monX + 650)) $((monY + 560)) \
        mousemove --sync $((monX + 560)) $((monY + 480)) mouseup 1
    sleep 0.2
    copy_equals "140x120+$((monX + 560))+$((monY + 480))"

    note "[Ctrl]+left past the screen's edge, then [Shift]+left to the minimum"
    for _ in $(seq 1 80); do xdotool key ctrl+Left; done
    xdotool key --delay 10 ctrl+shift+Left ctrl+shift+Left ctrl+shift+Left ctrl+shift+Left \
        ctrl+shift+Left ctrl+shift+Left ctrl+shift+Left ctrl+shift+Left ctrl+shift+Left \
        ctrl+shift+Left ctrl+shift+Left ctrl+shift+Left ctrl+shift+Left ctrl+shift+Left
    sleep 0.2
    copy_equals "15x120+$monX+$((monY + 480))"
fi

if [ "$scenario" = scale2 ]; then
    note "at 200 % one arrow press is one screen pixel: right, [Shift]+down"
    xdotool key --delay 30 Right shift+Down
    sleep 0.2
    copy_equals "${size}x$((size + 1))+$((monX + frameX + 1))+$((monY + frameY))"

    note "at 200 % a drag reaches every screen pixel: a frame drawn from and to odd pixels"
    xdotool mousemove --sync $((monX + 701)) $((monY + 501)) mousedown 1 \
        mousemove --sync $((monX + 801)) $((monY + 577)) \
        mousemove --sync $((monX + 851)) $((monY + 603)) mouseup 1
    sleep 0.2
    copy_equals "150x102+$((monX + 701))+$((monY + 501))"
    note "moved by its inside by 3 and 1 pixels, then its bottom-right grip by 7 and 5"
    xdotool mousemove --sync $((monX + 771)) $((monY + 551)) mousedown 1 \
        mousemove --sync $((monX + 773)) $((monY + 552)) \
        mousemove --sync $((monX + 774)) $((monY + 552)) mouseup 1
    sleep 0.2
    copy_equals "150x102+$((monX + 704))+$((monY + 502))"
    xdotool mousemove --sync $((monX + 854)) $((monY + 604)) mousedown 1 \
        mousemove --sync $((monX + 858)) $((monY + 607)) \
        mousemove --sync $((monX + 861)) $((monY + 609)) mouseup 1
    sleep 0.2
    copy_equals "157x107+$((monX + 704))+$((monY + 502))"
fi

if [ "$scenario" = one ] || [ "$scenario" = wm ]; then
    note "drag the frame by its inside, then copy again"
    cx=$((monX + frameX + 35)); cy=$((monY + frameY + 35))
    xdotool mousemove --sync $cx $cy mousedown 1 mousemove --sync $((cx + 40)) $((cy + 25)) \
        mousemove --sync $((cx + 100)) $((cy + 50)) mouseup 1
    sleep 0.3
    xdotool key F1
    sleep 0.5
    xclip -selection clipboard -t image/png -o >"$tmp/clip2.png"
    crop_of "$tmp/ref.png" "70x70+$((monX + frameX + 100))+$((monY + frameY + 50))" "$tmp/want2.png"
    same_picture "$tmp/clip2.png" "$tmp/want2.png" || fail "moved frame copies the wrong region"
    xdotool key Return
    sleep 0.3
    frameX=$((frameX + 100)); frameY=$((frameY + 50))
    crop_of "$tmp/ref.png" "70x70+$((monX + frameX))+$((monY + frameY))" "$tmp/want.png"

    note "[F2] to PNG and JPEG"
    for ext in png jpg; do
        out="$tmp/saved-$ext.$ext"
        xdotool key F2
        wait_for xdotool search --onlyvisible --pid "$PID" --class '' --name '.' || true
        sleep 1
        xdotool key ctrl+a
        xdotool type --delay 5 "$out"
        xdotool key Return
        wait_for test -s "$out" || fail "no $ext file written"
        sleep 0.3
    done
    same_picture "$tmp/saved-png.png" "$tmp/want.png" || fail "saved PNG is not the framed region"
    [ "$($IM_CONVERT "$tmp/saved-jpg.jpg" -format '%m %wx%h' info:)" = "JPEG 70x70" ] ||
        fail "saved JPEG is not a 70x70 JPEG"
fi

note "[Esc]"
xdotool key Escape
sleep 0.7
window_geometry "$WIN"
[ "$scale" = 1 ] && { [ "$GWIDTH" -le 150 ] && [ "$GHEIGHT" -le 60 ] || fail "after Esc the window is ${GWIDTH}x${GHEIGHT}"; }
[ "$GWIDTH" -lt 400 ] || fail "after Esc the window is still ${GWIDTH}x${GHEIGHT}"

stop_tessarin
echo "PASS $scenario"
