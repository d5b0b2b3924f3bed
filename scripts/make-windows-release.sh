#!/usr/bin/env bash
# Gathers the cross-built Windows program and exactly the DLLs it needs into one folder that runs
# from anywhere, and zips it when `zip` is installed.
#   make-windows-release.sh [--no-zip] [FOLDER]     (default FOLDER: dist/tessarin-windows)
# Build first: scripts/test-windows.sh, or cmake --preset windows && cmake --build build-win.
# Every DLL that a file of the folder imports must be in the folder or be part of Windows;
# the script fails otherwise.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TESSARIN_WIN_BUILD:-$repo/build-win}
qt=$build/qt6-win64
mingw_gcc=/usr/lib/gcc/x86_64-w64-mingw32/12-posix
mingw_lib=/usr/x86_64-w64-mingw32/lib
objdump=x86_64-w64-mingw32-objdump
strip=x86_64-w64-mingw32-strip
# Windows' own DLLs: those wine also provides, and the API sets.
wine_system=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows

zip=1
if [ "${1:-}" = --no-zip ]; then
    zip=0
    shift
fi
out=${1:-$repo/dist/tessarin-windows}

fail() {
    echo "make-windows-release.sh: $*" >&2
    exit 1
}

[ -f "$build/tessarin.exe" ] || fail "$build/tessarin.exe is missing; build it first (scripts/test-windows.sh)"
[ -d "$qt/bin" ] || fail "the Qt SDK is not unpacked in $qt"
command -v "$objdump" >/dev/null || fail "$objdump is missing (package binutils-mingw-w64-x86-64)"

rm -rf "$out"
mkdir -p "$out/platforms" "$out/imageformats" "$out/styles"
cp "$build/tessarin.exe" "$out/"
cp "$qt/bin/Qt6Core.dll" "$qt/bin/Qt6Gui.dll" "$qt/bin/Qt6Widgets.dll" "$out/"
cp "$qt/plugins/platforms/qwindows.dll" "$out/platforms/"
cp "$qt/plugins/imageformats/qjpeg.dll" "$out/imageformats/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$out/styles/"
cp "$mingw_gcc/libgcc_s_seh-1.dll" "$mingw_gcc/libstdc++-6.dll" "$mingw_lib/libwinpthread-1.dll" "$out/"
# The mingw runtime comes with its debug information (libstdc++ alone is 23 MB of it).
"$strip" --strip-unneeded "$out/tessarin.exe" "$out/libgcc_s_seh-1.dll" "$out/libstdc++-6.dll" \
    "$out/libwinpthread-1.dll"

# Check that every imported DLL is either in the folder or part of Windows.
missing=()
while IFS= read -r -d '' file; do
    while read -r dll; do
        lower=${dll,,}
        [ -e "$out/$dll" ] && continue
        [ -n "$(find "$out" -maxdepth 1 -iname "$dll" -print -quit)" ] && continue
        case "$lower" in api-ms-win-* | ext-ms-win-*) continue ;; esac
        [ -e "$wine_system/$lower" ] && continue
        missing+=("${file#"$out"/} needs $dll")
    done < <("$objdump" -p "$file" | awk '/DLL Name:/ {print $3}')
done < <(find "$out" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)
if [ ${#missing[@]} -gt 0 ]; then
    printf '  %s\n' "${missing[@]}" >&2
    fail "DLLs missing from the release folder"
fi

if [ "$zip" = 1 ]; then
    if command -v zip >/dev/null; then
        rm -f "$out.zip"
        (cd "$(dirname "$out")" && zip -qr9 "$out.zip" "$(basename "$out")")
        echo "$out.zip: $(du -k "$out.zip" | cut -f1) KiB"
    else
        echo "make-windows-release.sh: zip is not installed (Debian package zip); no archive made" >&2
    fi
fi
echo "$out: $(du -sk "$out" | cut -f1) KiB in $(find "$out" -type f | wc -l) files"
