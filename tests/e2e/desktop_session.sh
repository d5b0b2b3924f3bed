#!/usr/bin/env bash
# Runs one command inside a real, headless GNOME Shell 43 or KWin 5.27 (Plasma) Wayland session
# with the desktop's own portal, and ends the session and everything it started afterwards.
#
#   desktop_session.sh gnome|kde|sway [OPTIONS] -- COMMAND [ARG...]
#
# Options:
#   --driver PATH     the session driver (build/tests/e2e/session_driver/session_driver)
#   --copy FILE       copies FILE into the session's bin folder (first on PATH; repeatable):
#                     the session's user may not reach the checkout, so the command and what it
#                     runs are given as copies and named by their file names
#   --monitor WxH     one virtual monitor (repeatable on GNOME; on KDE all have the first size)
#   --scale S         KDE, sway: the monitors' scale (1, 1.5, 2); GNOME: its whole-number
#                     scale (org.gnome.desktop.interface scaling-factor)
#   --x11             GNOME: X11 windows through XWayland (started by GNOME Shell when the first
#                     one comes); the command gets DISPLAY and XAUTHORITY, and X11 programs the
#                     Xft.dpi that GNOME's settings daemon gives them at that scale
#   --scaled-framebuffers  GNOME: mutter scales whole monitors (its scale-monitor-framebuffer,
#                     what GNOME's fractional scaling turns on)
#   --media-keys      GNOME: its settings daemon's media-keys plugin runs (custom shortcuts)
#   --wallpaper PNG   a known desktop picture (GNOME's background; swaybg on KDE)
#
# The session runs as an unprivileged user made for this run (tessarin-<desktop>-<pid>; as
# root) or as the caller, under dbus-run-session with a private system bus. Its portal sees
# only the desktop's own back-ends (XDG_DESKTOP_PORTAL_DIR). The command runs in the session's
# scratch folder with:
#   SESSION_DESKTOP   gnome or kde
#   SESSION_DIR       the scratch folder (the user's HOME is SESSION_DIR/home)
#   WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS, XDG_CURRENT_DESKTOP
#   PATH              SESSION_DIR/bin first: the copies, lib.sh and session_driver
# and drives the desktop with the driver (see session_driver/main.cpp):
#   session_driver keys ctrl+alt+g | pointer X Y [click] | screenshot OUT.png |
#                  clipboard [MIME] > OUT | windows
# (sway, headless with the pixman renderer, for the benchmarks: no driver; grim, wtype,
# wl-paste and swaymsg do its work.)
# GNOME's overview, open at start, is closed before the command runs; its virtual keyboard
# has had its first (lost) key. Files the command leaves in SESSION_DIR/out are copied to
# $DESKTOP_SESSION_OUT when that is set, with the session's logs in logs/.
# Exits with the command's status; 77 (skipped) with the reason when this machine cannot run
# the session (scripts/install-packages.sh desktops installs what it needs).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }

if [ "${1:-}" != --inside ]; then
    desktop=${1:-}
    shift || true
    case "$desktop" in
        gnome) needs=(gnome-shell /usr/libexec/xdg-desktop-portal-gnome) ;;
        kde) needs=(kwin_wayland /usr/lib/*/libexec/xdg-desktop-portal-kde swaybg wl-paste) ;;
        sway) needs=(sway grim) ;;
        *) echo "usage: desktop_session.sh gnome|kde|sway [OPTIONS] -- COMMAND [ARG...]" >&2; exit 2 ;;
    esac
    driver=
    copies=()
    monitors=()
    scale=1
    wallpaper=
    options=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        case "$1" in
            --driver) driver=$2; shift 2 ;;
            --copy) copies+=("$(realpath "$2")"); shift 2 ;;
            --monitor) monitors+=("$2"); shift 2 ;;
            --scale) scale=$2; shift 2 ;;
            --wallpaper) wallpaper=$(realpath "$2"); shift 2 ;;
            --x11 | --scaled-framebuffers | --media-keys) options+=("${1#--}"); shift ;;
            *) echo "desktop_session.sh: unknown option $1" >&2; exit 2 ;;
        esac
    done
    [ "${1:-}" = -- ] && shift
    [ $# -gt 0 ] || { echo "desktop_session.sh: no command" >&2; exit 2; }
    [ ${#monitors[@]} -gt 0 ] || monitors=(1920x1080)
    for tool in "${needs[@]}" dbus-run-session dbus-daemon pipewire wireplumber \
        /usr/libexec/xdg-desktop-portal \
        xdg-user-dirs-update; do
        command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-packages.sh desktops)"
    done
    if [ "$desktop" != sway ] && { [ -z "$driver" ] || [ ! -x "$driver" ]; }; then
        skip "no session driver given (--driver)"
    fi

    # Every process of the session ends on every way out (processes.sh), the user made for it
    # goes afterwards.
    # shellcheck source=processes.sh
    . "$here/processes.sh"
    work=$(mktemp -d /tmp/tessarin-session.XXXXXX)
    proc_folder "$work"
    user=
    remove_user() {
        [ -n "$user" ] || return 0
        # A time-out signals the whole process group, and the script above then signals this
        # one again: the clean-up is not to be cut short by the second signal.
        trap '' TERM INT HUP
        # Whatever the session's bus started for this run's own user and outlived it.
        pkill -TERM -u "$user" 2>/dev/null || true
        local i
        for i in $(seq 1 30); do pgrep -u "$user" >/dev/null || break; sleep 0.1; done
        pkill -KILL -u "$user" 2>/dev/null || true
        for i in $(seq 1 30); do pgrep -u "$user" >/dev/null || break; sleep 0.1; done
        # -f: a killed process whose parent went too may stay a zombie under this user.
        userdel -f "$user" 2>/dev/null || true
    }
    proc_on_exit remove_user
    # Users of earlier runs that were killed before they could remove theirs: the run's number
    # is in the name, and such a user has no process left.
    for stale in $(getent passwd | cut -d: -f1 | grep -E '^tessarin-(gnome|kde|sway)-[0-9]+$' || true); do
        if ! kill -0 "${stale##*-}" 2>/dev/null && ! pgrep -u "$stale" -r R,S,D,T >/dev/null; then
            userdel -f "$stale" 2>/dev/null || true
        fi
    done
    chmod 755 "$work"
    mkdir -p "$work/bin" "$work/run" "$work/home" "$work/out"
    cp "$here/desktop_session.sh" "$here/lib.sh" "$here/processes.sh" "$work/bin/"
    [ -z "$driver" ] || cp "$driver" "$work/bin/session_driver"
    for f in "${copies[@]}"; do cp "$f" "$work/bin/"; done
    [ -z "$wallpaper" ] || cp "$wallpaper" "$work/wallpaper.png"
    run_as=()
    if [ "$(id -u)" -eq 0 ]; then
        user=tessarin-$desktop-$$
        useradd --system --no-create-home --home-dir "$work/home" --shell /usr/sbin/nologin \
            "$user" 2>/dev/null || skip "cannot create the unprivileged user $user"
        chown -R "$user" "$work"
        run_as=(runuser -u "$user" --)
    fi
    chmod 700 "$work/run"
    mkdir -p "$work/tmp"
    [ ${#run_as[@]} -eq 0 ] || chown "$user" "$work/tmp"
    # What D-Bus starts for the session runs under its bus, not below this script: it is found
    # by the session's runtime folder.
    proc_env "XDG_RUNTIME_DIR=$work/run" "${user:--}"
    status=0
    # The session takes its time to end (a compositor may need its grace and SIGKILL).
    proc_run --grace 30 "${run_as[@]}" env -i PATH="$work/bin:$PATH" HOME="$work/home" LANG=C.UTF-8 \
        TMPDIR="$work/tmp" TESSARIN_PROCS="$TESSARIN_PROCS" SESSION_OPTIONS="${options[*]}" \
        dbus-run-session -- "$work/bin/desktop_session.sh" --inside "$desktop" "$work" \
        "$scale" "${monitors[*]}" "$@" || status=$?
    if [ -n "${DESKTOP_SESSION_OUT:-}" ]; then
        mkdir -p "$DESKTOP_SESSION_OUT"
        cp -r "$work/out/." "$DESKTOP_SESSION_OUT/" 2>/dev/null || true
    fi
    exit "$status"
fi

# ---- inside dbus-run-session, as the session's user
desktop=$2
work=$3
scale=$4
read -r -a monitors <<<"$5"
shift 5
source "$work/bin/lib.sh"
export SESSION_DESKTOP=$desktop SESSION_DIR=$work XDG_RUNTIME_DIR=$work/run XDG_SESSION_TYPE=wayland
unset DISPLAY WAYLAND_DISPLAY

# The session's logs go out with the command's files.
copy_logs() {
    mkdir -p "$work/out/logs"
    cp "$work"/*.log "$work/out/logs/" 2>/dev/null || true
}
proc_on_exit copy_logs

# A system bus of our own: GNOME Shell and the portals look for one (logind, accounts, ...).
cat >"$work/system.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/system_bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/><allow own="*"/>
    <allow send_type="method_call"/><allow send_type="signal"/>
    <allow send_type="method_return"/><allow send_type="error"/>
    <allow receive_type="method_call"/><allow receive_type="signal"/>
    <allow receive_type="method_return"/><allow receive_type="error"/>
  </policy>
</busconfig>
EOF
dbus-daemon --config-file="$work/system.conf" --nofork >"$work/system_bus.log" 2>&1 &
proc_track $!
wait_for test -S "$work/system_bus" || fail "the private system bus did not start"
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system_bus

# Only this desktop's portal back-ends, whatever else is installed.
mkdir -p "$work/portals"
portals=/usr/share/xdg-desktop-portal/portals
if [ "$desktop" = gnome ]; then
    # Not the gtk back-end: the driver takes its bus name for GNOME Shell's window list.
    cp "$portals/gnome.portal" "$portals/gnome-shell.portal" "$work/portals/"
    export XDG_CURRENT_DESKTOP=GNOME GDK_BACKEND=wayland
    activation=(GDK_BACKEND)
elif [ "$desktop" = sway ]; then
    cp "$portals/wlr.portal" "$portals/gtk.portal" "$work/portals/"
    export XDG_CURRENT_DESKTOP=sway GDK_BACKEND=wayland
    activation=(GDK_BACKEND)
else
    cp "$portals/kde.portal" "$work/portals/"
    export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 QT_QPA_PLATFORM=wayland
    activation=(KDE_FULL_SESSION KDE_SESSION_VERSION QT_QPA_PLATFORM)
fi
export XDG_DESKTOP_PORTAL_DIR=$work/portals
export WAYLAND_DISPLAY=wayland-0
# The user's folders as a first login makes them (KDE's portal saves into ~/Pictures).
xdg-user-dirs-update
# Services that D-Bus starts (the portals) see the session through the activation environment.
dbus-update-activation-environment HOME PATH LANG XDG_RUNTIME_DIR XDG_SESSION_TYPE \
    XDG_CURRENT_DESKTOP XDG_DESKTOP_PORTAL_DIR WAYLAND_DISPLAY DBUS_SYSTEM_BUS_ADDRESS \
    "${activation[@]}"

# PipeWire carries the portal's screen casts (and the portal wants it at start); WirePlumber
# links a cast's stream to the program that asked for it.
pipewire >"$work/pipewire.log" 2>&1 &
proc_track $!
wait_for test -S "$XDG_RUNTIME_DIR/pipewire-0" || fail "PipeWire did not start"
wireplumber >"$work/wireplumber.log" 2>&1 &
proc_track $!

bus_has() { dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q 'boolean true'; }

if [ "$desktop" = gnome ]; then
    # No animations, banners or lock-screen notice in the pictures.
    gsettings set org.gnome.desktop.interface enable-animations false
    gsettings set org.gnome.desktop.notifications show-banners false
    gsettings set org.gnome.desktop.screensaver lock-enabled false
    # The driver's pointer passes through the top-left corner, which would open the overview.
    gsettings set org.gnome.desktop.interface enable-hot-corners false
    if [ -f "$work/wallpaper.png" ]; then
        gsettings set org.gnome.desktop.background picture-uri "file://$work/wallpaper.png"
        gsettings set org.gnome.desktop.background picture-options stretched
    fi
    has_option() { [[ " ${SESSION_OPTIONS:-} " == *" $1 "* ]]; }
    [ "$scale" = 1 ] || gsettings set org.gnome.desktop.interface scaling-factor "$scale"
    if has_option scaled-framebuffers; then
        gsettings set org.gnome.mutter experimental-features "['scale-monitor-framebuffer']"
    fi
    args=(--headless --wayland)
    has_option x11 || args+=(--no-x11)
    for m in "${monitors[@]}"; do args+=(--virtual-monitor "$m"); done
    start_shell() {
        gnome-shell "${args[@]}" >"$work/compositor.log" 2>&1 &
        shell_pid=$!
        proc_track "$shell_pid"
    }
    # A second at most a question: a shell that hangs must not hold each one for D-Bus's 25 s.
    shell_prop() {
        dbus-send --session --reply-timeout=1000 --print-reply --dest=org.gnome.Shell \
            /org/gnome/Shell org.freedesktop.DBus.Properties.Get string:org.gnome.Shell \
            string:OverviewActive
    }
    start_shell
    if ! wait_for shell_prop; then
        # GNOME Shell 43 now and then hangs in its start-up on a busy machine (waiting for a
        # child it forked, which never gets to run its program): it is started once more.
        echo "--- GNOME Shell did not answer; started once more" >&2
        tail -n 5 "$work/compositor.log" >&2
        proc_end "$shell_pid"
        rm -f "$XDG_RUNTIME_DIR/wayland-0" "$XDG_RUNTIME_DIR/wayland-0.lock"
        start_shell
        wait_for shell_prop ||
            { tail -n 20 "$work/compositor.log"; skip "GNOME Shell did not start here"; }
    fi
    # The overview opens once the start-up is over; the tests begin on the desktop, so it is
    # closed until it stays closed.
    overview_closed() {
        dbus-send --session --reply-timeout=1000 --print-reply --dest=org.gnome.Shell \
            /org/gnome/Shell org.freedesktop.DBus.Properties.Set string:org.gnome.Shell \
            string:OverviewActive variant:boolean:false >/dev/null
        sleep 1
        shell_prop | grep -q 'boolean false'
    }
    wait_for overview_closed && wait_for overview_closed || fail "GNOME Shell's overview stays open"
    if has_option x11; then
        # GNOME Shell names its X display in its log and keeps the key to it in the runtime
        # folder; its settings daemon would give X11 programs the scale's Xft.dpi.
        DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$work/compositor.log" |
            head -n1)
        XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n1)
        [ -n "$DISPLAY" ] && [ -n "$XAUTHORITY" ] || fail "GNOME Shell named no X display"
        export DISPLAY XAUTHORITY
        echo "Xft.dpi: $((96 * scale))" | xrdb -merge || fail "XWayland did not start"
    fi
    if has_option media-keys; then
        /usr/libexec/gsd-media-keys >"$work/media-keys.log" 2>&1 &
        proc_track $!
        wait_for bus_has org.gnome.SettingsDaemon.MediaKeys ||
            { cat "$work/media-keys.log"; fail "gsd-media-keys did not start"; }
    fi
elif [ "$desktop" = sway ]; then
    {
        i=1
        for m in "${monitors[@]}"; do
            echo "output HEADLESS-$i resolution $m scale $scale"
            i=$((i + 1))
        done
        [ ! -f "$work/wallpaper.png" ] || echo "output * bg $work/wallpaper.png fill"
        echo "default_border none"
        echo "xwayland disable"
    } >"$work/sway.config"
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        WLR_HEADLESS_OUTPUTS=${#monitors[@]} sway -c "$work/sway.config" >"$work/compositor.log" 2>&1 &
    proc_track $!
else
    # The packaged kwin_wayland has file capabilities that cannot be used here: a copy runs.
    cp "$(command -v kwin_wayland)" "$work/bin/kwin_wayland"
    read -r width height <<<"${monitors[0]/x/ }"
    # KWin hands its screenshots (ScreenShot2) only to a program whose desktop entry lists the
    # interface, found by the program's executable path: the driver is authorised so, as an
    # installed screenshot tool is (authorise_screenshots in lib.sh).
    authorise_screenshots "$work/bin/session_driver" org.tessarin.SessionDriver
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
        "$work/bin/kwin_wayland" --virtual --width "$width" --height "$height" \
        --output-count "${#monitors[@]}" --scale "$scale" --no-lockscreen --socket wayland-0 \
        >"$work/compositor.log" 2>&1 &
    proc_track $!
    wait_for bus_has org.kde.KWin || { tail -n 20 "$work/compositor.log"; skip "KWin did not start here"; }
    if [ -f "$work/wallpaper.png" ]; then
        swaybg -i "$work/wallpaper.png" -m stretch >"$work/swaybg.log" 2>&1 &
        proc_track $!
    fi
fi
wayland_socket() { ls "$XDG_RUNTIME_DIR" | grep -E '^wayland-[0-9]+$' | head -n1; }
has_wayland_socket() { [ -n "$(wayland_socket)" ]; }
wait_for has_wayland_socket || fail "no Wayland socket"
WAYLAND_DISPLAY=$(wayland_socket)

if [ "$desktop" = sway ]; then
    SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -n1)
    export SWAYSOCK
else
    session_driver serve "$desktop" >"$work/driver.log" 2>&1 &
    proc_track $!
    wait_for bus_has org.tessarin.SessionDriver ||
        { cat "$work/driver.log"; fail "the session driver did not start"; }
fi
sleep 0.5  # the wallpaper's first frame

cd "$work"
status=0
"$@" || status=$?
exit "$status"
