#!/usr/bin/env bash
# Runs a cross-built Windows program under 64-bit wine and returns its exit code.
#   wine-run.sh [--bare] program.exe [args...]
# ctest uses it as CMAKE_CROSSCOMPILING_EMULATOR. The DLLs are found through WINEPATH: the Qt
# SDK's bin folder (TESSARIN_QT_BIN, or build-win/qt6-win64/bin beside this script's repository)
# and the mingw-w64 runtime folders. --bare adds none of them, so a release folder shows that it
# carries every DLL it needs. WINEPREFIX defaults to build-win/wineprefix.
# Keep one `wineserver -p` running around many calls (scripts/test-windows.sh does), otherwise
# each call starts and waits for its own server.
set -euo pipefail
# The program is ended on every way out. Not what it leaves: wine's server and services belong
# to the prefix and outlive one program (scripts/test-windows.sh ends them).
# shellcheck source=../tests/e2e/processes.sh
. "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/processes.sh"
proc_no_scan

bare=0
if [ "${1:-}" = --bare ]; then
    bare=1
    shift
fi
[ $# -gt 0 ] || { echo "wine-run.sh: no program" >&2; exit 2; }

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian's /usr/bin/wine prefers a 32-bit loader and warns when it is missing; call the 64-bit one.
if [ -x /usr/lib/wine/wine64 ]; then
    loader=/usr/lib/wine/wine64
elif command -v wine64 >/dev/null 2>&1; then
    loader=$(command -v wine64)
elif command -v wine >/dev/null 2>&1; then
    loader=$(command -v wine)
else
    echo "wine-run.sh: wine is not installed (Debian packages wine and wine64)" >&2
    exit 127
fi
export WINELOADER=$loader
export WINEDEBUG=-all
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winemenubuilder.exe=d"}
export WINEPREFIX=${WINEPREFIX:-$repo/build-win/wineprefix}

# Unix folder -> wine's Z: drive, which maps the Unix root.
to_win() { printf 'Z:%s' "${1//\//\\}"; }

if [ "$bare" = 1 ]; then
    export WINEPATH=
else
    qt_bin=${TESSARIN_QT_BIN:-$repo/build-win/qt6-win64/bin}
    winepath=
    for d in "$qt_bin" /usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib; do
        if [ -d "$d" ]; then winepath+="${winepath:+;}$(to_win "$d")"; fi
    done
    export WINEPATH="$winepath${WINEPATH:+;$WINEPATH}"
fi

# wine starts helper processes on the program's behalf (rpcss.exe for COM, the desktop process)
# that live on with the wine server and inherit the program's stdout and stderr. Were those the
# caller's pipes, ctest would wait for them to close until its timeout; so the program writes to
# files that are passed on once it has ended.
files=$(mktemp -d)
proc_folder "$files"
out=$files/out
err=$files/err
set +e
proc_run "$loader" "$@" >"$out" 2>"$err"
rc=$?
set -e
cat "$out"
cat "$err" >&2
exit $rc
