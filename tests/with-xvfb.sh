#!/usr/bin/env bash
# Runs a command inside a private Xvfb on a free display number, then stops the server.
#   with-xvfb.sh [--screen WxHxD] [--no-shm] [--wm] [--dpi N]
#                [--monitor WxH+X+Y]... -- command [args...]
# --monitor adds a RandR monitor (xrandr --setmonitor); give it once per monitor, in order.
set -euo pipefail

screen=1920x1080x24
noshm=0
wm=0
dpi=
monitors=()
while [ $# -gt 0 ]; do
    case "$1" in
        --screen) screen=$2; shift 2 ;;
        --no-shm) noshm=1; shift ;;
        --wm) wm=1; shift ;;
        --dpi) dpi=$2; shift 2 ;;
        --monitor) monitors+=("$2"); shift 2 ;;
        --) shift; break ;;
        *) echo "with-xvfb.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
[ $# -gt 0 ] || { echo "with-xvfb.sh: no command" >&2; exit 2; }

args=(-screen 0 "$screen" -noreset -nolisten tcp +extension RANDR +extension DAMAGE)
[ "$noshm" = 1 ] && args+=(-extension MIT-SHM)
[ -n "$dpi" ] && args+=(-dpi "$dpi")

tmp=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap cleanup EXIT INT TERM

exec 3>"$tmp/displayfd"
Xvfb -displayfd 3 "${args[@]}" >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 1 200); do
    [ -s "$tmp/displayfd" ] && break
    sleep 0.05
done
num=$(head -n1 "$tmp/displayfd" | tr -dc 0-9)
if [ -z "$num" ]; then
    echo "with-xvfb.sh: Xvfb did not start" >&2
    cat "$tmp/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$num"
unset WAYLAND_DISPLAY

i=0
for m in "${monitors[@]}"; do
    # WxH+X+Y -> W/mmW x H/mmH + X + Y (xrandr wants physical sizes too)
    w=${m%%x*}; rest=${m#*x}; h=${rest%%+*}; pos=${rest#*+}; x=${pos%%+*}; y=${pos#*+}
    # the first monitor takes over Xvfb's one output, so the screen's own monitor goes away
    out=none
    [ "$i" = 0 ] && out=$(xrandr | awk '/ connected/ {print $1; exit}')
    xrandr --setmonitor "tessarin-$i" "$w/$((w * 254 / 960))x$h/$((h * 254 / 960))+$x+$y" "$out" >/dev/null
    i=$((i + 1))
done
if [ "$wm" = 1 ]; then
    openbox --sm-disable >"$tmp/wm.log" 2>&1 &
    pids+=($!)
    sleep 0.5
fi

set +e
"$@"
rc=$?
exit $rc
