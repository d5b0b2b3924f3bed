#!/usr/bin/env bash
# "G" to the frozen picture on screen in real Wayland sessions: headless sway (the wlroots
# screen copy), GNOME Shell 43 (the desktop's screenshot portal) and KWin 5.27 (the portal for a
# copy that is not installed, KWin's own ScreenShot2 for an installed one), each beside the
# desktop's own screenshot call in the same session (grim; org.gnome.Shell.Screenshot, which
# writes its PNG file within the call; KWin's ScreenShot2, raw pixels). The program's main window
# enters capture mode ten times (bench/capture_mode); the 200 ms capture timer is included.
# GNOME's permission for screenshots is given beforehand (its question comes once per user).
# On GNOME, where screen_watch is built, each entry is also timed to the picture on screen, as
# GNOME's own screen cast of the monitor shows it (DESKTOP_SESSION_OUT=DIR keeps the frames
# around each appearance and the per-entry times).
# Beside them, where screencast_probe is built (libpipewire), the ScreenCast portal with a
# restore token: CreateSession to the first PipeWire frame, its dialog answered once.
#   bench/desktop/run.sh [BUILD_DIR [DESKTOP...]]   (sway gnome kde by default; the build needs
#                                                  -DTESSARIN_BUILD_BENCH=ON)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
here=$root/bench/desktop
if [ "${1:-}" = --inside ]; then
    source "$(command -v lib.sh)"
    desktop=$SESSION_DESKTOP
    if [ "$desktop" = sway ]; then
        times=()
        for i in $(seq 1 10); do
            start=$(date +%s%N)
            grim -t ppm - >/dev/null
            times+=($((($(date +%s%N) - start) / 100000)))
        done
        read -r median min max < <(printf '%s\n' "${times[@]}" | sort -n |
            awk '{v[NR] = $1} END {printf "%.1f %.1f %.1f\n", v[int(NR / 2) + 1] / 10, v[1] / 10, v[NR] / 10}')
        own="grim (process included)"
    else
        if [ "$desktop" = gnome ]; then
            gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
                --object-path /org/freedesktop/impl/portal/PermissionStore \
                --method org.freedesktop.impl.portal.PermissionStore.SetPermission \
                screenshot true screenshot '' "['yes']" >/dev/null
            own="org.gnome.Shell.Screenshot"
        else
            own="KWin ScreenShot2"
        fi
        read -r median min max < <(session_driver screenshot-times 10)
    fi
    cd "$SESSION_DIR"
    cp "$(command -v capture_mode_bench)" ./capture_mode_bench
    bench() {
        echo "$desktop: $1$(./capture_mode_bench 11 2>bench.err | tail -n1)"
        grep -E '^run [0-9]+: no picture' bench.err | sed "s/^/$desktop: $1/" || true
    }
    if [ "$desktop" = gnome ] && command -v screen_watch >/dev/null; then
        # Both ways the program can run on GNOME: X11 through XWayland (its default where
        # GNOME does not scale whole monitors) and Qt's Wayland platform, each timed twice:
        # to the first paint of the frozen picture, and to the first frame GNOME's screen cast
        # shows with the (magenta) selection frame in it, what a person sees after the window
        # manager has mapped, sized and animated the window. Capture mode stays two seconds
        # after the first paint (so that the picture reaches the screen), and the tool bar
        # rests a second and a half between entries (so that it has left before the next "G").
        mkdir -p out
        screen_watch out/frames >watch.txt 2>watch.err &
        watcher=$!
        proc_track "$watcher"
        for _ in $(seq 1 50); do grep -q '^watching' watch.txt && break; sleep 0.1; done
        onscreen() {
            QT_QPA_PLATFORM=$2 TESSARIN_BENCH_PAUSE_MS=1500 TESSARIN_BENCH_HOLD_MS=2000 ./capture_mode_bench 11 \
                >"bench-$2.out" 2>"bench-$2.err" || true
            # Each run: G, its first paint, and the first frame on screen with the selection
            # frame after G (when the last frame before G was without it).
            awk -v shown=150 '
                FNR == NR { if ($1 == "frame") { n++; t[n] = $2; c[n] = $3; box[n] = $4 "," $5 "-" $6 "," $7 } next }
                $1 == "run" && $3 == "G" {
                    g = $5; i = 1
                    while (i <= n && t[i] <= g) i++
                    if (i > 1 && c[i - 1] >= shown) { printf "%s picture still on screen at G\n", $2; next }
                    k = i
                    while (k <= n && c[k] < shown) k++
                    if (k > n) { printf "%s %s none\n", $2, $9; next }
                    printf "%s %s %.1f %s %d\n", $2, $9, (t[k] - g) / 1e6, box[k], k - i
                }' watch.txt "bench-$2.err" >"onscreen-$2.txt"
            # The runs after the first: medians of the first paint and of the picture on screen.
            later() {
                awk -v f="$1" 'NR > 1 && $3 ~ /^[0-9.]+$/ { print $f }' "onscreen-$2.txt" |
                    sort -n | awk '{ v[NR] = $1 } END { print NR ? v[int(NR / 2) + 1] " " NR : "- 0" }'
            }
            read -r paint _ < <(later 2 "$2")
            read -r screen count < <(later 3 "$2")
            read -r _ firstPaint firstScreen _ < <(head -n1 "onscreen-$2.txt") || true
            echo "$desktop: $1: G to first paint: later $paint ms, G to picture on screen: later $screen ms (medians of $count; the first: $firstPaint ms, on screen $firstScreen ms)"
            grep -E '^run [0-9]+: no picture' "bench-$2.err" | sed "s/^/$desktop: $1: /" || true
            cp "onscreen-$2.txt" "bench-$2.err" out/
        }
        onscreen "XWayland (the default)" xcb
        onscreen "Wayland" wayland
        kill -TERM "$watcher"
        wait "$watcher" || true
        cp watch.txt out/
    elif [ "$desktop" = gnome ]; then
        QT_QPA_PLATFORM=xcb bench "XWayland (the default): "
        QT_QPA_PLATFORM=wayland bench "Wayland: "
    elif [ "$desktop" = kde ]; then
        # A copy that is not installed goes through the portal; an installed one gets KWin's
        # own screenshot (its desktop entry lists ScreenShot2, as the program's does).
        bench "portal (a copy not installed): "
        authorise_screenshots "$SESSION_DIR/capture_mode_bench" tessarin-bench
        sleep 2  # KWin reads the applications folders again a moment later
        bench "KWin's ScreenShot2 (installed): "
    else
        bench ""
    fi
    echo "$desktop: the desktop's own screenshot ($own): median $median ms (min $min, max $max, 10 calls)"
    if [ "$desktop" != sway ] && command -v screencast_probe >/dev/null; then
        # The ScreenCast portal with a restore token, for comparison: its dialog comes once.
        screencast_probe 11 >probe.txt 2>&1 &
        probe=$!
        proc_track "$probe"
        sleep 3
        if [ "$desktop" = gnome ]; then
            # "Screen Share": Tab selects the monitor, Tab, Tab, Return shares.
            for key in Tab Tab Tab Return; do session_driver keys "$key"; sleep 0.3; done
        else
            # KDE's "Screen Sharing": the monitor's card, then Share.
            read -r x y _ < <(session_driver windows |
                awk -F'\t' '/Screen Sharing/ {split($3, g, ","); print g[1], g[2]}') || true
            if [ -n "${x:-}" ]; then
                session_driver pointer $((x + 174)) $((y + 242)) click
                sleep 0.5
                session_driver pointer $((x + 515)) $((y + 510)) click
            fi
        fi
        wait "$probe" || true
        if grep -q 'first frame' probe.txt; then
            # "run N: CreateSession to first frame T ms (...)": T of the runs after the first.
            frame_ms() { sed -n "s/^run $1: CreateSession to first frame \([0-9]*\) ms.*/\1/p" probe.txt; }
            later=$(for r in $(seq 2 11); do frame_ms "$r"; done | sort -n |
                awk '{v[NR] = $1} END {print v[int(NR / 2) + 1], NR}')
            echo "$desktop: ScreenCast portal, restore token: CreateSession to first frame: median ${later% *} ms of ${later#* } (the first, with its dialog answered: $(frame_ms 1) ms)"
        else
            echo "$desktop: ScreenCast portal: no frame ($(tail -n1 probe.txt))"
        fi
    fi
    exit 0
fi
[ -x "$build/bench/capture_mode/capture_mode_bench" ] ||
    { echo "no $build/bench/capture_mode/capture_mode_bench (-DTESSARIN_BUILD_BENCH=ON)" >&2; exit 1; }
probe=
[ ! -x "$build/bench/desktop/screencast_probe" ] || probe=$build/bench/desktop/screencast_probe
watch=
[ ! -x "$build/bench/desktop/screen_watch" ] || watch=$build/bench/desktop/screen_watch
picture=$(mktemp --suffix=.png)
trap 'rm -f "$picture"' EXIT
QT_QPA_PLATFORM=offscreen "$build/tests/e2e/make_desktop_picture" "$picture" 1920 1080
desktops=("${@:2}")
[ ${#desktops[@]} -gt 0 ] || desktops=(sway gnome kde)
for desktop in "${desktops[@]}"; do
    x11=()
    [ "$desktop" != gnome ] || x11=(--x11)
    "$root/tests/e2e/desktop_session.sh" "$desktop" "${x11[@]}" \
        --driver "$build/tests/e2e/session_driver/session_driver" --wallpaper "$picture" \
        --copy "$build/bench/capture_mode/capture_mode_bench" --copy "$here/run.sh" \
        ${probe:+--copy "$probe"} ${watch:+--copy "$watch"} \
        -- run.sh --inside 2>/dev/null | grep -E "^$desktop:" || echo "$desktop: did not run"
done
