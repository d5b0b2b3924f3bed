#!/bin/bash
# Takes docs/about.png and docs/shortcut-keys.png from the running program. Run it inside an X
# server with a window manager, e.g.
#   tests/with-xvfb.sh --wm --screen 1280x800x24 -- tests/dialogs/take_screenshots.sh build/tessarin docs
exe=$1; out=$2
"$exe" &
app=$!
sleep 2
framed() { # crop geometry of a window with its frame: WxH+X+Y
    local x y w h l r t b
    read x y < <(origin "$1")
    w=$(xwininfo -id "$1" | awk '/Width:/ {print $NF}'); h=$(xwininfo -id "$1" | awk '/Height:/ {print $NF}')
    read l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    echo "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))"
}
origin() { # absolute client origin of a window, as X Y
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'
}
main=$(xdotool search --onlyvisible --name '^Tessarin$' | head -1)
read X Y < <(origin $main); echo "main $X $Y"
xdotool mousemove $((X + 30)) $((Y + 10)) click 1
sleep 1.5
about=$(xdotool search --onlyvisible --name 'about Tessarin' | head -1)
read X Y < <(origin $about); echo "about $X $Y"
xdotool mousemove $((X + 620)) $((Y + 530))
sleep 0.3
import -window root -crop $(framed $about) +repage $out/about.png
xdotool mousemove $((X + 435 + 68)) $((Y + 38 + 11)) click 1
sleep 1.5
keys=$(xdotool search --onlyvisible --name 'ショートカットキー設定' | head -1)
read X Y < <(origin $keys); echo "keys $X $Y"
xdotool mousemove $((X + 345)) $((Y + 375))
sleep 0.3
import -window root -crop $(framed $keys) +repage $out/shortcut-keys.png
kill $app
wait $app
