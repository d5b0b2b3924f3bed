#!/usr/bin/env bash
# Makes the release packages of the version that CMakeLists.txt gives in project(VERSION), in dist/:
#   tessarin_VERSION_amd64.deb         Debian package: cpack -G DEB over the release build in build/
#   tessarin-VERSION-windows-x64.zip   Windows program folder (scripts/make-windows-release.sh)
#                                      from the mingw-w64 build in build-win/ (scripts/test-windows.sh)
#   package.sh [--deb | --windows]     (default: both)
# Both builds are brought up to date first; after ./test.sh there is nothing left to build.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dist=$repo/dist
jobs=$(nproc 2>/dev/null || echo 2)

deb=1
windows=1
case "${1:-}" in
    "") ;;
    --deb) windows=0 ;;
    --windows) deb=0 ;;
    *) echo "usage: package.sh [--deb | --windows]" >&2; exit 2 ;;
esac

groups=(build)
[ "$deb" = 1 ] && groups+=(package)
[ "$windows" = 1 ] && groups+=(test windows)
"$repo/scripts/install-packages.sh" "${groups[@]}"

# The release build: its cache holds the project's version.
(cd "$repo" && cmake --preset release >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$repo/build/CMakeCache.txt")
[ -n "$version" ] || { echo "package.sh: no project version in build/CMakeCache.txt" >&2; exit 1; }
mkdir -p "$dist"

if [ "$deb" = 1 ]; then
    cmake --build "$repo/build" -j"$jobs" --target tessarin tessarin_docs
    staging=$(mktemp -d)
    trap 'rm -rf "$staging"' EXIT
    (cd "$repo/build" && cpack -G DEB -B "$staging" >/dev/null)
    debs=("$staging"/tessarin_"$version"_*.deb)
    [ -f "${debs[0]}" ] || { echo "package.sh: cpack made no tessarin_${version}_*.deb" >&2; exit 1; }
    rm -f "$dist"/tessarin_*.deb
    cp "${debs[@]}" "$dist/"
    for f in "${debs[@]}"; do echo "$dist/$(basename "$f"): $(du -k "$f" | cut -f1) KiB"; done
fi

if [ "$windows" = 1 ]; then
    "$repo/scripts/test-windows.sh" --build-only
    rm -f "$dist"/tessarin-*-windows-x64.zip
    "$repo/scripts/make-windows-release.sh" "$dist/tessarin-$version-windows-x64"
fi
