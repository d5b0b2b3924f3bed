#!/usr/bin/env bash
# Smoke test of the Windows program under wine: runs tessarin.exe from a release folder copied to
# a temporary place, checks the tool bar window, the capture mode (when the tree has the GDI
# capture back-end that works under wine) and the settings file written on close.
#   smoke.sh [BUILD_DIR]        (default build-win)
# Needs: DISPLAY (an Xvfb without a window manager), WINEPREFIX prepared by scripts/test-windows.sh
# (wine draws the window frames itself there: X11 Driver "Decorated"="N").
# Screenshots go to BUILD_DIR/smoke/.
#
# Sizes under wine: Qt counts the outer size of a fixed-size window without the resize borders
# at the left, right and bottom, as Windows 10 and later draw them invisibly. wine paints those
# borders (4 pixels), so the X window of the 150 x 60 tool bar is 158 x 64 and its client area
# starts 4 pixels from the left and 23 from the top (top border and caption).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$repo/build-win}
art=$build/smoke
readonly border=4 caption=23 outer_w=150 outer_h=60

[ -n "${DISPLAY:-}" ] || { echo "smoke: no DISPLAY" >&2; exit 2; }
rm -rf "$art"
mkdir -p "$art"
work=$(mktemp -d)
app=
cleanup() {
    if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then
        kill "$app" 2>/dev/null || true
        wait "$app" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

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
# click_client WINDOW X Y: clicks at a point of the tool bar window's client area
click_client() {
    local gx gy gw gh
    read -r gx gy gw gh <<<"$(geometry "$1")"
    xdotool mousemove $((gx + border + $2)) $((gy + caption + $3)) click 1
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

"$repo/scripts/make-windows-release.sh" --no-zip "$work/tessarin" >/dev/null
folder=$work/tessarin
(cd "$folder" && exec "$repo/scripts/wine-run.sh" --bare "$folder/tessarin.exe") >"$art/tessarin.log" 2>&1 &
app=$!

win=
for _ in $(seq 1 300); do
    win=$(xdotool search --name '^Tessarin$' 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && break
    kill -0 "$app" 2>/dev/null || die "tessarin.exe ended before showing its window"
    sleep 0.1
done
[ -n "$win" ] || die "no window named Tessarin within 30 s"
ok "window Tessarin appeared"

if g=$(wait_geometry "$win" $((outer_w + 2 * border)) $((outer_h + border))); then
    ok "tool bar is $outer_w x $outer_h (X window $g)"
else
    bad "tool bar X window is '$g', expected $((outer_w + 2 * border)) x $((outer_h + border))"
fi
read -r gx gy gw gh <<<"$(geometry "$win")"
sleep 0.5
import -window root -crop "$((gw + 240))x$((gh + 40))+$gx+$gy" "$art/toolbar.png"
# The hint of the close button, in Japanese.
xdotool mousemove $((gx + border + 70)) $((gy + caption + 10))
sleep 1.5
import -window root -crop "$((gw + 240))x$((gh + 40))+$gx+$gy" "$art/toolbar-hint.png"

# Capture mode needs a back-end that works under wine (DXGI duplication does not): the GDI one.
if compgen -G "$repo/src/capture/gdi/*.cpp" >/dev/null; then
    click_client "$win" 10 10
    xdotool mousemove $((screen_w - 1)) $((screen_h - 1))
    if g=$(wait_geometry "$win" "$screen_w" "$screen_h" 0 0); then
        ok "capture mode fills the screen ($g)"
        sleep 1
        import -window root -depth 8 "$art/capture.png"
        # All but the selection frame, which starts 15 pixels right of and below where the
        # tool bar was, and the pointer marker, which trails the pointer in the corner.
        if r=$(same_picture "$art/capture.png" "$((gx - 20)),$((gy - 20)) $((gx + 130)),$((gy + 130))" \
            "$((screen_w - 100)),$((screen_h - 100)) $screen_w,$screen_h"); then
            ok "frozen picture shows the screen: $r"
        else
            bad "frozen picture differs from the screen: $r"
        fi
    else
        bad "capture mode: window is '$g', expected $screen_w x $screen_h at 0,0"
        import -window root "$art/capture.png"
    fi
    # [F1]: the framed 70 x 70 pixels reach the clipboard (wine hands it to X clients).
    xdotool key F1
    sleep 1.5
    targets=$(timeout 10 xclip -selection clipboard -t TARGETS -o 2>/dev/null | tr '\n' ' ' || true)
    clip_type=
    for t in image/png image/bmp; do
        case " $targets " in *" $t "*) clip_type=$t; break ;; esac
    done
    if [ -n "$clip_type" ] &&
        timeout 10 xclip -selection clipboard -t "$clip_type" -o >"$art/clip.${clip_type#image/}" &&
        [ "$(/usr/bin/convert "$art/clip.${clip_type#image/}" -format '%wx%h' info: 2>/dev/null)" = 70x70 ]; then
        ok "[F1] puts the 70 x 70 region on the clipboard ($clip_type)"
    else
        bad "[F1]: no 70 x 70 picture on the clipboard (targets: $targets)"
    fi
    xdotool key Return  # the confirmation message
    sleep 0.5
    xdotool key Escape
    if g=$(wait_geometry "$win" $((outer_w + 2 * border)) $((outer_h + border))); then
        ok "[Esc] returns to the tool bar"
    else
        bad "after [Esc] the window is '$g'"
    fi
else
    echo "smoke: skip capture mode: src/capture/gdi/ has no sources yet"
fi

# Close with the tool bar's "X" button; the settings file appears beside the program.
click_client "$win" 70 10
for _ in $(seq 1 150); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app" 2>/dev/null; then
    die "tessarin.exe still runs 15 s after a click on X"
fi
rc=0
wait "$app" || rc=$?
app=
[ "$rc" = 0 ] && ok "tessarin.exe ended with exit code 0" || bad "tessarin.exe ended with exit code $rc"

expected=$'[waku]\ncolor=-16776961\n[kii]\nfontcolor=-10496\n[sKyMoj]\nchap=G\nmini=S\nclos=X'
if [ -f "$folder/Tessarin.ini" ]; then
    cp "$folder/Tessarin.ini" "$art/"
    # Line ends and blank lines are the writer's choice; the sections, keys and order are not.
    got=$(sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' -e '/^[[:space:]]*$/d' "$folder/Tessarin.ini")
    if [ "$got" = "$expected" ]; then
        ok "Tessarin.ini holds the defaults"
    else
        bad "Tessarin.ini differs from the defaults:"
        diff <(echo "$expected") <(echo "$got") | sed 's/^/  /' || true
    fi
else
    bad "no Tessarin.ini beside the program after closing"
fi

if [ "$failures" -gt 0 ]; then
    echo "smoke: $failures check(s) failed; screenshots in $art"
    exit 1
fi
echo "smoke: passed; screenshots in $art"
