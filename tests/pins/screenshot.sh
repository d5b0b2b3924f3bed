#!/usr/bin/env bash
# Takes the README's picture of a pin (docs/pin.png) under Xvfb with openbox: a region of a
# desktop-like picture pinned over a window, beside the place it came from.
#   tests/with-xvfb.sh --wm --screen 1280x800x24 -- tests/pins/screenshot.sh BUILD_DIR OUT.png
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
build=$1
out=$2
scratch

"$build/tests/e2e/make_desktop_picture" "$tmp/desktop.png" 1280 800
"$build/tests/e2e/show_picture" 0 0 1280 800 managed "$tmp/desktop.png" &
proc_track $!
sleep 1
# Another program's window, and over it a pin of a region of the desktop.
$IM_CONVERT "$tmp/desktop.png" -crop 600x400+660+40 +repage "$tmp/window.png"
"$build/tests/e2e/show_picture" 600 260 600 400 window "$tmp/window.png" &
proc_track $!
sleep 1
$IM_CONVERT "$tmp/desktop.png" -crop 320x180+200+420 +repage "$tmp/region.png"
"$build/tests/pins/pin_show" "$tmp/region.png" 700 400 &
proc_track $!
sleep 1.5
screenshot "$tmp/root.png"
$IM_CONVERT "$tmp/root.png" -crop 1060x460+160+230 +repage "$out"
