#!/usr/bin/env bash
# Cross-builds the Windows program and its tests in build-win/ (mingw-w64 and the Qt SDK from
# ../shared/qt-windows/), then, inside one private Xvfb and one wine server, runs the tests under
# wine and the smoke test of tessarin.exe. Leaves no process behind; exits non-zero on any
# failure. Safe to run again: the SDK is unpacked and the wine prefix made only when missing.
#   test-windows.sh [--build-only]     (--build-only: stop after the build, run nothing)
# TESSARIN_QT_SDK names the SDK archive when it is elsewhere (a checkout in another folder).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$repo/build-win
sdk=${TESSARIN_QT_SDK:-$repo/../shared/qt-windows/qt6-win64-sdk.tar.xz}

fail() {
    echo "test-windows.sh: $*" >&2
    exit 1
}

wine_tools() {
    if [ -x /usr/lib/wine/wine64 ]; then
        wine=/usr/lib/wine/wine64
    else
        wine=$(command -v wine64 || command -v wine || true)
    fi
    wineserver=$(command -v wineserver || true)
    [ -x /usr/lib/wine/wineserver ] && wineserver=/usr/lib/wine/wineserver
    [ -n "$wine" ] && [ -n "$wineserver" ] || fail "wine is missing (Debian packages wine wine64)"
}

# Runs inside the Xvfb: one wine server for everything, stopped on every way out (with what
# else the script started: tests/e2e/processes.sh).
inside_xvfb() {
    # shellcheck source=../tests/e2e/processes.sh
    . "$repo/tests/e2e/processes.sh"
    wine_tools
    export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINELOADER=$wine
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    # Global, not local: the clean-up reads it after this function has returned.
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/tessarin-wine.XXXXXX")
    stop_wine() {
        "$wineserver" -k 2>/dev/null || true
        timeout 20 "$wineserver" -w 2>/dev/null || true
        exec 7>&- 2>/dev/null || true
        rm -f "$fifo"
    }
    proc_on_exit stop_wine

    if [ ! -f "$WINEPREFIX/.tessarin-ready" ]; then
        echo "--- making the wine prefix $WINEPREFIX"
        rm -rf "$WINEPREFIX"
        "$wine" wineboot --init >/dev/null 2>&1 || fail "wineboot --init failed"
        "$wineserver" -w
        # Without a window manager nobody draws the frames: let wine draw them, as Windows does.
        "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
        # wine has no Tahoma or MS Shell Dlg here and falls back to a serif face; use IPA
        # P Gothic for them, as a Japanese Windows shows its UI in a Japanese Gothic face.
        for face in 'MS Shell Dlg' 'MS Shell Dlg 2' 'Tahoma' 'MS UI Gothic'; do
            "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
                /v "$face" /d IPAPGothic /f >/dev/null 2>&1
        done
        "$wineserver" -w
        touch "$WINEPREFIX/.tessarin-ready"
    fi
    # The server must not hold our stdout either: a caller piping it (tee) would wait for it.
    "$wineserver" -p </dev/null >/dev/null 2>&1
    # wine's services and its desktop process (explorer.exe) start with the first program and
    # keep that program's stdout open; were it a test, ctest would wait for them to the end.
    # So a keeper starts them here with no output, and its staying alive keeps the desktop
    # process alive between tests: a cmd.exe that waits on a pipe nobody writes to.
    mkfifo "$fifo"
    exec 7<>"$fifo"
    "$wine" cmd.exe /k <"$fifo" >/dev/null 2>&1 &
    proc_track $!
    sleep 2

    local rc=0
    echo "--- tests under wine"
    # One at a time: the tests share one screen and one wine desktop, and a test that captures
    # the screen or injects keys must not meet another test's window.
    proc_run ctest --test-dir "$build" --output-on-failure --timeout 300 || rc=1
    echo "--- smoke test of tessarin.exe"
    proc_run "$repo/tests/e2e_windows/smoke.sh" "$build" || rc=1
    return $rc
}

if [ "${1:-}" = --inside-xvfb ]; then
    inside_xvfb
    exit $?
fi

[ -f "$sdk" ] || fail "Qt SDK not found: $sdk (expected at ../shared/qt-windows/ beside the repository)"
command -v x86_64-w64-mingw32-g++-posix >/dev/null || fail "mingw-w64 is missing (package g++-mingw-w64-x86-64-posix)"
for tool in cmake ninja Xvfb xdotool xsetroot xwininfo import convert compare; do
    command -v "$tool" >/dev/null || fail "$tool is missing"
done
wine_tools

# Unpack the SDK when it is missing or the archive changed.
mkdir -p "$build"
stamp=$(stat -c '%s %Y' "$sdk")
if [ ! -f "$build/qt6-win64/.sdk-stamp" ] || [ "$(cat "$build/qt6-win64/.sdk-stamp")" != "$stamp" ]; then
    echo "--- unpacking the Qt SDK into $build/qt6-win64"
    rm -rf "$build/qt6-win64"
    tar -C "$build" -xJf "$sdk"
    echo "$stamp" >"$build/qt6-win64/.sdk-stamp"
fi

echo "--- configuring and building $build"
(cd "$repo" && cmake --preset windows >/dev/null)
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)"
[ "${1:-}" = --build-only ] && exit 0

# 2560 x 1440: at 150 % that is no whole number of units wide, and the capture window must still
# cover the screen exactly.
exec "$repo/tests/with-xvfb.sh" --screen 2560x1440x24 -- "$repo/scripts/test-windows.sh" --inside-xvfb
