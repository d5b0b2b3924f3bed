#!/usr/bin/env bash
# Installs the Debian packages that are missing from the given groups.
#   install-packages.sh build|test|windows|package|desktops|icons ...
set -euo pipefail

# The translations: lupdate and lrelease (qt6-tools-dev, qt6-l10n-tools) and Qt's own Japanese
# texts (qt6-translations-l10n, which the Windows build carries inside the program). Text
# recognition: the Tesseract engine and its Japanese (also vertical) and English data.
build=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
       libx11-dev libxcb1-dev libxext-dev libxrandr-dev libxdamage-dev libxfixes-dev libxtst-dev libpng-dev
       fonts-ipafont-gothic fonts-liberation2
       libwayland-dev libwayland-bin wayland-protocols qt6-wayland libglib2.0-dev
       qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
       libtesseract-dev tesseract-ocr-jpn tesseract-ocr-eng tesseract-ocr-jpn-vert)
# tesseract-ocr: the command the text recognition test compares the program's reading with.
test=(googletest libgtest-dev libgmock-dev xvfb xauth xdotool xclip x11-xserver-utils x11-utils
      openbox imagemagick clang libclang-rt-dev
      sway grim wtype wl-clipboard jq dbus dbus-daemon passwd procps
      xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk pipewire
      xfwm4 kwin-x11 kwin-style-breeze mutter libglib2.0-bin
      tesseract-ocr)
windows=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 xz-utils zip)
# The Debian package: CPack's dependency computation (dpkg-shlibdeps, file) and the checkers.
package=(dpkg-dev file lintian desktop-file-utils appstream)
# The real GNOME Shell and KWin (Plasma) Wayland sessions of the end-to-end tests, with their
# portals (tests/e2e/desktop_session.sh). KDE's portal builds its QML dialogs even for a
# screenshot that asks nothing, and needs these QML modules and Plasma's dialogs for that (and
# the PipeWire one for its screen-cast dialog). WirePlumber links screen casts; libpipewire's
# headers build the screen-cast probe of bench/desktop. The tool bar's tests: GNOME's settings
# daemon runs its custom shortcuts, XWayland its X11 windows; kbuildsycoca5 lets KDE find a new
# desktop entry.
desktops=(gnome-shell xdg-desktop-portal-gnome kwin-wayland xdg-desktop-portal-kde qtwayland5
          qml-module-org-kde-kirigami2 qml-module-qtquick-controls2 qml-module-qtquick-layouts
          qml-module-qtquick-window2 qml-module-qtquick-templates2 qml-module-qtgraphicaleffects
          qml-module-org-kde-pipewire plasma-workspace plasma-wayland-protocols xdg-user-dirs
          wireplumber libpipewire-0.3-dev
          gnome-settings-daemon xwayland libkf5service-bin)
# Only to draw the program's icons again from their vector form (scripts/render-icons.sh).
icons=(librsvg2-bin)

want=()
for group in "$@"; do
    case "$group" in
        build) want+=("${build[@]}") ;;
        test) want+=("${test[@]}") ;;
        windows) want+=("${windows[@]}") ;;
        package) want+=("${package[@]}") ;;
        desktops) want+=("${desktops[@]}") ;;
        icons) want+=("${icons[@]}") ;;
        *) echo "install-packages.sh: unknown group $group" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${want[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "These Debian packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
