#!/usr/bin/env bash
# The measurements behind the tool bar's platform on GNOME (src/desktop/window_platform.h): the
# program through XWayland (QT_QPA_PLATFORM=xcb) against the same on Wayland, in headless
# GNOME Shell 43 sessions at scale 1 and 2, in GNOME's default (physical) layout and with
# whole monitors scaled (mutter's scale-monitor-framebuffer, GNOME's fractional scaling).
# Prints, for each: where the tool bar came back after five trips into capture mode and back
# (from screenshots), whether a maximised window opened after it covers it, whether capture
# mode asked for by `tessarin --capture` over that window gets the keyboard, and how many
# pixels of the frozen picture differ from GNOME's own screenshot (frame, pointer marker and
# top bar left out).
#   bench/toolbar/gnome_look.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/bench/toolbar

if [ "${1:-}" = --inside ]; then
    platform=$2
    scale=$3
    source "$(command -v lib.sh)"
    mkdir -p app
    cp "$(command -v tessarin)" app/tessarin
    gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
        --object-path /org/freedesktop/impl/portal/PermissionStore \
        --method org.freedesktop.impl.portal.PermissionStore.SetPermission \
        screenshot true screenshot '' "['yes']" >/dev/null
    session_driver pointer 1200 700
    sleep 0.5
    session_driver screenshot ref.png
    read -r W H < <($IM_CONVERT ref.png -format '%w %h\n' info:)
    bar=$((32 * scale))
    (cd app && QT_QPA_PLATFORM=$platform exec ./tessarin >tessarin.log 2>&1) &
    proc_track $!
    sleep 3
    bounds() {
        $IM_CONVERT ref.png "$1" -compose difference -composite -fill black \
            -draw "rectangle 0,0 $W,$bar" -threshold 0 -format '%@\n' info:
    }
    session_driver screenshot tb0.png
    place=$(bounds tb0.png)
    same=0
    for i in 1 2 3 4 5; do
        (cd app && ./tessarin --capture)
        sleep 2.5
        [ "$i" != 1 ] || session_driver screenshot cap1.png
        session_driver keys Escape
        sleep 1.5
        session_driver screenshot back.png
        [ "$(bounds back.png)" != "$place" ] || same=$((same + 1))
    done
    read -r bw bh bx by <<<"$(sed 's/[x+]/ /g' <<<"$place")"
    mask() {
        $IM_CONVERT "$1" -fill black -draw "rectangle 0,0 $W,$bar" \
            -draw "rectangle $((bx - 20 * scale)),$((by - 20 * scale)) $((bx + 220 * scale)),$((by + 220 * scale))" \
            -draw "rectangle 0,0 $((130 * scale)),$((130 * scale))" \
            -draw "rectangle $((1100 * scale)),$((650 * scale)) $W,$H" "$2"
    }
    mask ref.png ref-m.png
    mask cap1.png cap-m.png
    differ=$($IM_COMPARE -metric AE ref-m.png cap-m.png null: 2>&1 || true)
    # The middle of the tool bar's content, as the e2e test takes it.
    inner="$((100 * scale))x$((20 * scale))+$((bx + bw / 2 - 50 * scale))+$((by + bh / 2))"
    $IM_CONVERT tb0.png -crop "$inner" +repage tb-inner.png
    QT_QPA_PLATFORM=wayland show_picture 0 0 $((W / scale)) $((H / scale)) maximised >/dev/null 2>&1 &
    proc_track $!
    sleep 2.5
    session_driver screenshot above.png
    $IM_CONVERT above.png -crop "$inner" +repage above-inner.png
    above=no
    [ "$($IM_COMPARE -metric AE tb-inner.png above-inner.png null: 2>&1 || true)" != 0 ] ||
        above=yes
    (cd app && ./tessarin --capture)
    sleep 2.5
    keyboard=no
    session_driver windows | awk -F'\t' '$2 == "Tessarin"' | grep -q active && keyboard=yes
    session_driver keys Escape
    sleep 1
    (cd app && ./tessarin --quit) || true
    echo "RESULT same place $same/5 ($place)  above: $above  keyboard from --capture: $keyboard  frozen picture: $differ pixels differ"
    exit 0
fi

build=${1:-$root/build}
for target in tessarin show_picture session_driver; do
    [ -n "$(find "$build" -name "$target" -type f -perm -u+x | head -n1)" ] ||
        { echo "build $target first (cmake --build $build)" >&2; exit 1; }
done
wallpaper=$(mktemp -d)
trap 'rm -rf "$wallpaper"' EXIT
printf '%-9s %-5s %-16s %s\n' platform scale layout result
for layout in physical scaled; do
    for scale in 1 2; do
        [ "$layout" = physical ] || [ "$scale" = 2 ] || continue
        size=$((1280 * scale))x$((800 * scale))
        QT_QPA_PLATFORM=offscreen "$build/tests/e2e/make_desktop_picture" \
            "$wallpaper/desktop.png" $((1280 * scale)) $((800 * scale))
        options=(--x11 --scale "$scale")
        [ "$layout" = physical ] || options+=(--scaled-framebuffers)
        for platform in xcb wayland; do
            result=$("$root/tests/e2e/desktop_session.sh" gnome "${options[@]}" --monitor "$size" \
                --wallpaper "$wallpaper/desktop.png" \
                --driver "$build/tests/e2e/session_driver/session_driver" \
                --copy "$build/tessarin" --copy "$build/tests/e2e/show_picture" \
                --copy "$here/gnome_look.sh" -- gnome_look.sh --inside "$platform" "$scale" 2>/dev/null |
                sed -n 's/^RESULT //p')
            printf '%-9s %-5s %-16s %s\n' "$platform" "$scale" "$layout" "${result:-(no result)}"
        done
    done
done
