#!/usr/bin/env bash
# Takes the README's screenshots under Xvfb with openbox: the tool bar, and capture mode over a
# desktop-like picture with a frame being drawn, its size label and the loupe.
#   tests/with-xvfb.sh --wm --screen 1280x800x24 -- tests/e2e/screenshots.sh BUILD_DIR OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
build=$1
out=$2
mkdir -p "$out"
tmp=$(mktemp -d)

read -r SW SH < <(xdpyinfo | awk '/dimensions:/ {split($2, a, "x"); print a[1], a[2]}')
"$build/tests/e2e/make_desktop_picture" "$tmp/desktop.png" "$SW" "$SH" ||
    $IM_CONVERT -size "${SW}x${SH}" gradient:'#2d4f6c-#a3b8c8' "$tmp/desktop.png"
"$build/tests/e2e/show_picture" 0 0 "$SW" "$SH" managed "$tmp/desktop.png" &
painter=$!
trap 'kill $painter 2>/dev/null || true; stop_tessarin 2>/dev/null || true' EXIT
sleep 1

start_tessarin "$build/tessarin"
xdotool windowmove "$WIN" 380 260
sleep 0.5
window_geometry "$WIN"
read -r fl fr ft fb < <(xprop -id "$WIN" _NET_FRAME_EXTENTS | grep -o '[0-9, ]*$' | tr -d ,)
screenshot "$tmp/root.png"
$IM_CONVERT "$tmp/root.png" -crop "$((GWIDTH + fl + fr))x$((GHEIGHT + ft + fb))+$((GX - fl))+$((GY - ft))" \
    +repage "$out/toolbar.png"

click_at $((GX + 10)) $((GY + 10))
sleep 1.2
# A frame being drawn beside the first one, its corner brought onto the corner of the coloured
# square: the size label and the loupe show while the button is held.
xdotool mousemove --sync 250 330 mousedown 1 mousemove --sync 350 450 mousemove --sync 447 560
sleep 0.3
screenshot "$out/capture-mode.png"
xdotool mouseup 1
xdotool key Escape
sleep 0.3
stop_tessarin
