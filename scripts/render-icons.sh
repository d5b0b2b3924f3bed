#!/usr/bin/env bash
# Draws the program's icon at the hicolor theme sizes from its vector form:
#   resources/icons/tessarin.svg -> resources/icons/hicolor/SIZExSIZE/tessarin.png
# The pictures are kept in the repository, so building and installing need no SVG renderer;
# run this after changing the SVG and look at the results.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$repo/scripts/install-packages.sh" icons
svg=$repo/resources/icons/tessarin.svg
for size in 16 22 24 32 48 64 128 256; do
    dir=$repo/resources/icons/hicolor/${size}x${size}
    mkdir -p "$dir"
    rsvg-convert --width "$size" --height "$size" "$svg" --output "$dir/tessarin.png"
done
echo "icons drawn in $repo/resources/icons/hicolor"
