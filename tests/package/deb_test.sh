#!/usr/bin/env bash
# The Debian package from end to end: builds it (scripts/package.sh --deb, over the release build
# in build/), checks its file list, its control fields and its metadata with the validators,
# installs it with apt-get, starts the installed program from its menu entry's Exec line under
# Xvfb, as an ordinary user and as root (who could write beside /usr/bin), closes it with its close
# shortcut and checks that each wrote its settings to its own home folder and nothing under /usr;
# then purges the package and checks that none of its files is left. The package is purged and
# everything the test started is ended on every way out. Needs root or sudo (apt-get, dpkg).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
here=$repo/tests/package
# shellcheck source=../e2e/processes.sh
. "$repo/tests/e2e/processes.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "--- $*"; }

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
else
    command -v sudo >/dev/null || fail "needs root or sudo to install the package"
    sudo=(sudo)
fi
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -y -qq)

work=$(mktemp -d)
proc_folder "$work"
chmod 755 "$work"
installed=0
purge_on_exit() {
    if [ "$installed" = 1 ]; then
        echo "--- purging the package"
        "${apt[@]}" purge tessarin >/dev/null || true
    fi
}
proc_on_exit purge_on_exit

is_installed() { [ "$(dpkg-query -W -f='${Status}' tessarin 2>/dev/null || true)" = "install ok installed" ]; }
if is_installed; then
    fail "tessarin is already installed on this machine; this test installs and purges its own copy"
fi

note "building the package"
"$repo/scripts/package.sh" --deb
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$repo/build/CMakeCache.txt")
app_id=$(sed -n 's/^TESSARIN_APP_ID:STRING=//p' "$repo/build/CMakeCache.txt")
deb=$repo/dist/tessarin_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb"

note "file list"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's#^\./#/#' | sort >"$work/files"
{
    echo /usr/bin/tessarin
    echo "/usr/share/applications/$app_id.desktop"
    echo /usr/share/doc/tessarin/changelog.gz
    echo /usr/share/doc/tessarin/copyright
    for size in 16 22 24 32 48 64 128 256; do
        echo "/usr/share/icons/hicolor/${size}x$size/apps/tessarin.png"
    done
    echo /usr/share/icons/hicolor/scalable/apps/tessarin.svg
    echo /usr/share/man/man1/tessarin.1.gz
    echo "/usr/share/metainfo/$app_id.metainfo.xml"
} | sort >"$work/expected"
diff -u "$work/expected" "$work/files" || fail "the package's files differ from the expected list"
cat "$work/files"

note "control fields"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tessarin ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version $(field Version), the project says $version"
depends=$(field Depends)
echo "Depends: $depends"
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libx11-6; do
    [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] ||
        fail "Depends lacks $lib (dpkg-shlibdeps did not run?)"
done
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'preinst|postinst|prerm|postrm' || true)
[ -z "$scripts" ] || fail "the package has maintainer scripts: $scripts"

note "validators"
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app_id.metainfo.xml"
for size in 16 22 24 32 48 64 128 256; do
    file "$work/root/usr/share/icons/hicolor/${size}x$size/apps/tessarin.png" |
        grep -q "PNG image data, $size x $size," || fail "the ${size}x$size icon is not $size x $size"
done
lintian --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2)

note "installing"
"${apt[@]}" install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install failed"; }
installed=1
is_installed || fail "dpkg does not list tessarin as installed"
dpkg-query -L tessarin | sort >"$work/owned"
desktop=/usr/share/applications/$app_id.desktop
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ "$(command -v "${exec_line%% *}")" = /usr/bin/tessarin ] || fail "Exec=$exec_line is not the installed program"
# KWin (Plasma) hands its screenshots to the program whose executable is the Exec of an entry
# that lists its interface: the full path, exactly.
[ "${exec_line%% *}" = /usr/bin/tessarin ] || fail "Exec=$exec_line is not the installed program's full path"
grep -qxE 'X-KDE-DBUS-Restricted-Interfaces=(.*,)?org\.kde\.KWin\.ScreenShot2(,.*)?' "$desktop" ||
    fail "the desktop entry does not ask KWin for its screenshots"

# The Exec line with its field codes (%f, %U, ...) dropped, split into words as a launcher does.
read -ra command <<<"${exec_line//%[a-zA-Z]/}"
# An ordinary user, as on a desktop, and root, who could write beside /usr/bin: an installed copy
# keeps its settings in the user's own folder all the same.
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
    id nobody >/dev/null 2>&1 || fail "no user 'nobody' to run the program as"
    user=nobody
fi
for as in "$user" root; do
    note "starting the installed program as $as: $exec_line"
    home=$work/home-$as
    mkdir -p "$home/runtime"
    chmod 700 "$home/runtime"
    [ "$as" = "$(id -un)" ] || "${sudo[@]}" chown -R "$as" "$home"
    touch "$work/stamp"
    proc_run "$repo/tests/with-xvfb.sh" -- "$here/run_installed.sh" "$as" "$home" "$wm_class" \
        "${command[@]}"
    left=$(find /usr -newer "$work/stamp" -iname '*tessarin*' -type f 2>/dev/null || true)
    if [ -n "$left" ]; then
        # The package's purge would leave them: they go here.
        # shellcheck disable=SC2086
        "${sudo[@]}" rm -f $left
        fail "$as: the program wrote under /usr: $left"
    fi
    [ -f "$home/.config/Tessarin/Tessarin.ini" ] ||
        fail "$as: the settings were not written to ~/.config/Tessarin/Tessarin.ini"
done

note "purging"
"${apt[@]}" purge tessarin >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get purge failed"; }
installed=0
! is_installed || fail "tessarin is still installed"
while read -r path; do
    [ -e "$path" ] || [ -L "$path" ] || continue
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        # A folder that another package owns or that still holds other files stays.
        dpkg-query -S "$path" >/dev/null 2>&1 && continue
        [ -n "$(ls -A "$path")" ] && continue
    fi
    fail "$path is left after the purge"
done <"$work/owned"
echo "package test passed: $(basename "$deb"), $(wc -l <"$work/files") files"
