#!/usr/bin/env bash
# End to end under a window manager: mark-up, pins and the colour under the pointer, driven as a
# user would and checked through another program's reading of the clipboard (xclip).
#   editor_e2e.sh TESSARIN SHOW_PICTURE MAKE_DESKTOP_PICTURE
# The desktop is a known picture with a line of Japanese text (IPA Gothic) on a white box and
# two colour swatches.
#  - Mark-up: in capture mode a frame is drawn, then an arrow (A), a box (B), a redaction (D) over
#    the text and a text (T, a click, typed letters, then Japanese keysyms); [Esc] ends the text
#    and capture mode stays; [F1] copies: outside the marks' boxes the copy is the screen's
#    pixels, under the redaction every pixel is black (0,0,0).
#  - [I] over each swatch puts its #RRGGBB on the clipboard.
#  - Pins: [F3] pins the frame where it was, with exactly its pixels, above a window opened
#    later; a drag moves it, [Ctrl]+[C] copies its pixels; with a second pin open, the context
#    menu's "すべてのピンを閉じる" closes both.
# TESSARIN_E2E_SHOTS=FOLDER keeps the marked-up copy and the screen while the text is typed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
bin=$1
show=$2
make_picture=$3
shots=${TESSARIN_E2E_SHOTS:-}
keep_shot() { [ -z "$shots" ] || cp "$1" "$shots/$2"; }

scratch
read -r SW SH < <(xdpyinfo | awk '/dimensions:/ {split($2, a, "x"); print a[1], a[2]}')

# The desktop picture: the redacted text at 440..740 x 320..380, the swatches at 1500 and 1600.
font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
[ -f "$font" ] || font=IPAGothic
QT_QPA_PLATFORM=offscreen "$make_picture" "$tmp/desk0.png" "$SW" "$SH" 2>/dev/null
$IM_CONVERT "$tmp/desk0.png" -fill white -draw "rectangle 440,320 740,380" \
    -font "$font" -pointsize 28 -fill black -annotate +452+362 '秘密の番号 1234-5678' \
    -fill '#3A7BD5' -draw "rectangle 1500,800 1559,859" \
    -fill '#E0457B' -draw "rectangle 1600,800 1659,859" "$tmp/desk.png"
"$show" 0 0 "$SW" "$SH" managed "$tmp/desk.png" &
proc_track $!
sleep 1

start_tessarin "$bin"
xdotool windowmove --sync "$WIN" 40 40 || xdotool windowmove "$WIN" 40 40
sleep 0.5

# enter_capture: "G" on the tool bar, the full-screen frozen picture; ref.png is the screen then,
# the pointer parked in a corner away from everything checked
enter_capture() {
    window_geometry "$WIN"
    click_at $((GX + 10)) $((GY + 10))
    full_screen() { window_geometry "$WIN" && [ "$GWIDTH" = "$SW" ] && [ "$GHEIGHT" = "$SH" ]; }
    wait_for full_screen || fail "no full-screen capture window"
    xdotool mousemove --sync $((SW - 60)) 20
    sleep 0.7
    screenshot "$tmp/ref.png"
}
in_capture() { window_geometry "$WIN" && [ "$GWIDTH" = "$SW" ] && [ "$GHEIGHT" = "$SH" ]; }
# drag X0 Y0 X1 Y1: the left button held from one point to the other, through a midpoint
drag() {
    xdotool mousemove --sync "$1" "$2" mousedown 1 \
        mousemove --sync $((($1 + $3) / 2)) $((($2 + $4) / 2)) \
        mousemove --sync "$3" "$4"
    sleep 0.1
    xdotool mouseup 1
    sleep 0.3
}
# frame_region WxH+X+Y: a frame dragged over that region of the screen
frame_region() {
    local w h x y
    IFS='x+' read -r w h x y <<<"$1"
    drag "$x" "$y" $((x + w)) $((y + h))
}
clip_png() { xclip -selection clipboard -t image/png -o >"$1" 2>/dev/null; }
# ---------------------------------------------------------------------------------------------
note "mark-up: arrow, box, redaction and text in a 600x400 frame at 400,300"
enter_capture
fx=400 fy=300 fw=600 fh=400
frame_region "${fw}x${fh}+$fx+$fy"
xdotool key a
drag 850 350 950 450
xdotool key b
drag 450 500 600 600
xdotool key d
drag 430 310 760 390
xdotool key t
click_at 650 560
sleep 0.3
# The mark-up's boxes on the screen (with room for line widths, arrow heads, selection grips).
arrow_box=820,320,980,480 rect_box=430,480,620,620 redaction_box=420,300,770,400
text_box=640,540,1000,640
xdotool type --delay 60 'Tessarin'
# Japanese keysyms: xdotool maps each to a spare key code for the moment of its press.
xdotool type --delay 120 ' テスト'
sleep 0.4
[ -z "$shots" ] || screenshot "$shots/typing.png"
xdotool key Escape
sleep 0.4
in_capture || fail "[Esc] ending the text left capture mode"
xdotool key v   # back to framing
sleep 0.2
xdotool key F1
wait_for clip_png "$tmp/marked.png" || fail "[F1]: no picture on the clipboard"
sleep 0.3
clip_png "$tmp/marked.png"
keep_shot "$tmp/marked.png" marked-up.png
xdotool key Return   # closes the confirmation message
sleep 0.3
[ "$($IM_CONVERT "$tmp/marked.png" -format '%wx%h' info:)" = "${fw}x${fh}" ] ||
    fail "the marked-up copy is $($IM_CONVERT "$tmp/marked.png" -format '%wx%h' info:), want ${fw}x${fh}"
# The boxes in the copy's coordinates.
in_copy() {
    local a b c d
    IFS=, read -r a b c d <<<"$1"
    echo "$((a - fx)),$((b - fy)),$((c - fx)),$((d - fy))"
}
boxes=("$(in_copy $arrow_box)" "$(in_copy $rect_box)" "$(in_copy $redaction_box)" "$(in_copy $text_box)")
crop_of "$tmp/ref.png" "${fw}x${fh}+$fx+$fy" "$tmp/region.png"
masked "$tmp/marked.png" "$tmp/m1.png" "${boxes[@]}"
masked "$tmp/region.png" "$tmp/m2.png" "${boxes[@]}"
same_picture "$tmp/m1.png" "$tmp/m2.png" ||
    { keep_pictures markup "$tmp/marked.png" "$tmp/ref.png"; fail "outside the marks the copy is not the screen"; }
# The text starts at the click: "Tessarin" up to about x 745, "テスト" after it.
for box in "$arrow_box:arrow" "$rect_box:box" 650,550,740,600:letters 760,550,840,600:Japanese; do
    IFS=, read -r a b c d <<<"$(in_copy "${box%%:*}")"
    crop_of "$tmp/marked.png" "$((c - a))x$((d - b))+$a+$b" "$tmp/a.png"
    crop_of "$tmp/region.png" "$((c - a))x$((d - b))+$a+$b" "$tmp/b.png"
    ! same_picture "$tmp/a.png" "$tmp/b.png" 2>/dev/null ||
        { keep_pictures markup "$tmp/marked.png"; fail "the ${box#*:} is not in the copy"; }
done
# The redaction was dragged from 430,310 to 760,390: it covers the pixels 430..759 x 310..389,
# the text lies at 440..740 x 320..380.
crop_of "$tmp/ref.png" 300x60+440+320 "$tmp/a.png"
$IM_CONVERT -size 300x60 xc:white "$tmp/b.png"
! same_picture "$tmp/a.png" "$tmp/b.png" 2>/dev/null || fail "no text on the screen to redact"
crop_of "$tmp/marked.png" "330x80+$((430 - fx))+$((310 - fy))" "$tmp/redacted.png"
all_black "$tmp/redacted.png" ||
    { keep_pictures markup "$tmp/marked.png"; fail "under the redaction not every pixel is black"; }
xdotool key Escape
sleep 0.5
in_capture && fail "[Esc] did not leave capture mode"

# ---------------------------------------------------------------------------------------------
note "[I] copies the colour under the pointer"
enter_capture
for swatch in "1530 830 #3A7BD5" "1630 830 #E0457B"; do
    read -r x y want <<<"$swatch"
    xdotool mousemove --sync "$x" "$y"
    sleep 0.2
    xdotool key i
    got=
    copied() { got=$(xclip -selection clipboard -o 2>/dev/null) && [ "$got" = "$want" ]; }
    wait_for copied || fail "[I] at $x,$y copied '$got', want $want"
done
xdotool key Escape
sleep 0.5

# ---------------------------------------------------------------------------------------------
# pins: the visible windows named like the program's other than the tool bar
pins() { xdotool search --all --onlyvisible --pid "$PID" --name '^Tessarin$' 2>/dev/null | grep -vx "$WIN" || true; }
# shows_at PICTURE X Y: the screen shows the picture with its top-left corner there
shows_at() {
    screenshot "$tmp/screen.png"
    crop_of "$tmp/screen.png" "$($IM_CONVERT "$1" -format '%wx%h' info:)+$2+$3" "$tmp/shown.png"
    same_picture "$1" "$tmp/shown.png"
}
note "[F3] pins the framed region at its place"
px=1200 py=400 pw=200 ph=150
enter_capture
crop_of "$tmp/ref.png" "${pw}x${ph}+$px+$py" "$tmp/pinned.png"
frame_region "${pw}x${ph}+$px+$py"
xdotool key F3
wait_for test -n "$(pins)" || fail "no pin window after [F3]"
in_capture && fail "[F3] did not leave capture mode"
PIN=$(pins)
[ "$(wc -w <<<"$PIN")" = 1 ] || fail "[F3] opened $(wc -w <<<"$PIN") pin windows"
sleep 0.5
window_geometry "$PIN"
[ "$GX,$GY,$GWIDTH,$GHEIGHT" = "$((px - 1)),$((py - 1)),$((pw + 2)),$((ph + 2))" ] ||
    fail "the pin is at $GX,$GY ${GWIDTH}x$GHEIGHT, want the region and its 1-pixel border"
shows_at "$tmp/pinned.png" "$px" "$py" ||
    { keep_pictures pin "$tmp/pinned.png"; fail "the pin does not show the region's pixels"; }

note "a window opened later over the pin stays below it"
"$show" 1100 300 500 400 window &
other_pid=$!
proc_track "$other_pid"
wait_for xdotool search --onlyvisible --pid "$other_pid" || fail "the other window does not show"
OTHER=$(xdotool search --onlyvisible --pid "$other_pid" | head -n1)
sleep 1
window_geometry "$OTHER"
if ! [ "$GX" -lt "$px" ] || ! [ "$GY" -lt "$py" ] || ! [ $((GX + GWIDTH)) -gt $((px + pw)) ] ||
    ! [ $((GY + GHEIGHT)) -gt $((py + ph)) ]; then
    fail "the other window at $GX,$GY ${GWIDTH}x$GHEIGHT does not cover the pin"
fi
# The other window shows beside the pin, not the desktop.
screenshot "$tmp/screen.png"
crop_of "$tmp/screen.png" "60x60+$((GX + 20))+$((GY + 20))" "$tmp/a.png"
crop_of "$tmp/ref.png" "60x60+$((GX + 20))+$((GY + 20))" "$tmp/b.png"
! same_picture "$tmp/a.png" "$tmp/b.png" 2>/dev/null || fail "the other window is not on the screen"
shows_at "$tmp/pinned.png" "$px" "$py" ||
    { keep_pictures above "$tmp/pinned.png"; fail "the window opened later covers the pin"; }

note "a drag moves the pin"
xdotool mousemove --sync $((px + 100)) $((py + 75)) mousedown 1
for step in 10 20 40 60 80 100; do
    xdotool mousemove --sync $((px + 100 + step)) $((py + 75 + step / 2))
    sleep 0.05
done
sleep 0.2
xdotool mouseup 1
sleep 0.4
moved() { window_geometry "$PIN" && [ "$GX,$GY" = "$((px + 99)),$((py + 49))" ]; }
wait_for moved || fail "the pin is at $GX,$GY after the drag, want $((px + 99)),$((py + 49))"
shows_at "$tmp/pinned.png" $((px + 100)) $((py + 50)) ||
    { keep_pictures moved "$tmp/pinned.png"; fail "the moved pin does not show its pixels"; }

note "[Ctrl]+[C] on the pin copies its pixels"
# The clipboard holds the colour's text until then.
click_at $((px + 200)) $((py + 125))
sleep 0.3
xdotool key ctrl+c
wait_for clip_png "$tmp/pin-copy.png" || fail "[Ctrl]+[C] on the pin: no picture on the clipboard"
sleep 0.2
clip_png "$tmp/pin-copy.png"
same_picture "$tmp/pin-copy.png" "$tmp/pinned.png" ||
    { keep_pictures pin-copy "$tmp/pin-copy.png" "$tmp/pinned.png"; fail "the pin's copy is not its pixels"; }

note "a second pin, then すべてのピンを閉じる in the first one's menu"
enter_capture
frame_region 120x90+150+800
xdotool key F3
two_pins() { [ "$(pins | wc -l)" = 2 ]; }
wait_for two_pins || fail "no second pin"
sleep 0.5
xdotool mousemove --sync $((px + 200)) $((py + 125)) click 3
sleep 0.6
# The menu's last item; "閉じる" above it would close only this pin.
xdotool key Up
sleep 0.2
xdotool key Return
no_pins() { [ -z "$(pins)" ]; }
wait_for no_pins || fail "pin windows remain after すべてのピンを閉じる: $(pins | wc -l)"
xwininfo -root -tree | grep -q "$(printf '0x%x' "$PIN")" && fail "the pin's window still exists"
has_ended "$PID" && fail "closing the pins ended the program"

stop_tessarin
echo "PASS editor"
