#!/usr/bin/env bash
# Runs a command inside a private Xvfb on a free display number, then stops the server.
#   with-xvfb.sh [--screen WxHxD] [--no-shm] [--tcp] [--wm[=NAME]] [--dpi N]
#                [--monitor WxH+X+Y]... -- command [args...]
# --tcp also listens on TCP (for a client that connects as from another machine).
# --monitor adds a RandR monitor (xrandr --setmonitor); give it once per monitor, in order.
# --wm starts openbox; --wm=NAME one of openbox, xfwm4, kwin (kwin_x11 with its default Breeze
# decoration, no compositing) or mutter (mutter --x11), inside a private D-Bus session. The
# command runs once the window manager has announced itself (_NET_SUPPORTING_WM_CHECK).
# Everything it starts is ended on every way out (tests/e2e/processes.sh).
set -euo pipefail
# shellcheck source=e2e/processes.sh
. "$(dirname "${BASH_SOURCE[0]}")/e2e/processes.sh"

saved_args=("$@")
screen=1920x1080x24
noshm=0
tcp=0
wm=
dpi=
monitors=()
while [ $# -gt 0 ]; do
    case "$1" in
        --screen) screen=$2; shift 2 ;;
        --no-shm) noshm=1; shift ;;
        --tcp) tcp=1; shift ;;
        --wm) wm=openbox; shift ;;
        --wm=*) wm=${1#--wm=}; shift ;;
        --dpi) dpi=$2; shift 2 ;;
        --monitor) monitors+=("$2"); shift 2 ;;
        --) shift; break ;;
        *) echo "with-xvfb.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
[ $# -gt 0 ] || { echo "with-xvfb.sh: no command" >&2; exit 2; }
case "$wm" in
    '' | openbox | xfwm4 | kwin | mutter) ;;
    *) echo "with-xvfb.sh: unknown window manager $wm" >&2; exit 2 ;;
esac
# The desktops' window managers expect a session bus: give them (and the command) a private one.
if [ -n "$wm" ] && [ "$wm" != openbox ] && [ -z "${TESSARIN_XVFB_BUS:-}" ]; then
    set +e
    TESSARIN_XVFB_BUS=1 proc_run dbus-run-session -- "$0" "${saved_args[@]}"
    exit
fi
# What the private bus starts for the window manager lives under the bus, outside this tree.
[ -n "${TESSARIN_XVFB_BUS:-}" ] && proc_env "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"

listen=(-nolisten tcp)
[ "$tcp" = 1 ] && listen=(-listen tcp)
args=(-screen 0 "$screen" -noreset "${listen[@]}" +extension RANDR +extension DAMAGE)
[ "$noshm" = 1 ] && args+=(-extension MIT-SHM)
[ -n "$dpi" ] && args+=(-dpi "$dpi")

tmp=$(mktemp -d)
proc_folder "$tmp"

exec 3>"$tmp/displayfd"
Xvfb -displayfd 3 "${args[@]}" >"$tmp/xvfb.log" 2>&1 &
proc_track $!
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
proc_display "$num"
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
if [ -n "$wm" ]; then
    case "$wm" in
        openbox) openbox --sm-disable >"$tmp/wm.log" 2>&1 & ;;
        xfwm4) xfwm4 --compositor=off --sm-client-disable >"$tmp/wm.log" 2>&1 & ;;
        kwin) KWIN_COMPOSE=N QT_QPA_PLATFORM=xcb kwin_x11 --replace >"$tmp/wm.log" 2>&1 & ;;
        mutter) mutter --x11 --replace --sm-disable >"$tmp/wm.log" 2>&1 & ;;
    esac
    proc_track $!
    wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    for _ in $(seq 1 300); do
        wm_ready && break
        sleep 0.05
    done
    wm_ready || { echo "with-xvfb.sh: $wm did not start" >&2; cat "$tmp/wm.log" >&2; exit 1; }
    sleep 0.5
fi

set +e
proc_run "$@"
exit
