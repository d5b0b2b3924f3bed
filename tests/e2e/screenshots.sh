#!/usr/bin/env bash
# Takes the README's screenshots under Xvfb with openbox: the tool bar, capture mode over a
# desktop-like picture with a frame being drawn, its size label and the loupe, and the About
# and shortcut windows in Japanese (about.png, shortcut-keys.png) and in English (about-en.png,
# shortcut-keys-en.png).
#   tests/with-xvfb.sh --wm --screen 1280x800x24 -- tests/e2e/screenshots.sh BUILD_DIR OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
build=$1
out=$2
mkdir -p "$out"
scratch

read -r SW SH < <(xdpyinfo | awk '/dimensions:/ {split($2, a, "x"); print a[1], a[2]}')
"$build/tests/e2e/make_desktop_picture" "$tmp/desktop.png" "$SW" "$SH" ||
    $IM_CONVERT -size "${SW}x${SH}" gradient:'#2d4f6c-#a3b8c8' "$tmp/desktop.png"
"$build/tests/e2e/show_picture" 0 0 "$SW" "$SH" managed "$tmp/desktop.png" &
proc_track $!
sleep 1

# The Japanese interface, whatever the language of the desktop that runs this.
start_tessarin "$build/tessarin" LC_ALL=C.UTF-8 LANGUAGE=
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

for language in ja en; do
    "$here/languages_e2e.sh" "$build/tessarin" "$language" "$tmp/$language" >/dev/null
done
cp "$tmp/ja/about.png" "$out/about.png"
cp "$tmp/ja/shortcut-keys.png" "$out/shortcut-keys.png"
cp "$tmp/en/about.png" "$out/about-en.png"
cp "$tmp/en/shortcut-keys.png" "$out/shortcut-keys-en.png"
