#!/usr/bin/env bash
# Fails when a file under src/ includes a header from a folder above its own: includes point
# from the program down to the platform, never back up.
#   app -> instance -> main_window, dialogs -> pins, markup, shortcuts, widgets -> settings, export, colors,
#   text_recognition -> files, capture, platform, desktop
set -euo pipefail
src=${1:-$(dirname "$0")/../src}

rank() {
    case "$1" in
        app) echo 6 ;;
        instance) echo 5 ;;                 # the commands ask the main window
        main_window | dialogs) echo 4 ;;  # the windows know each other
        shortcuts | widgets | markup | pins) echo 3 ;;  # a pin is built from widgets and export alone
        settings | export | colors | text_recognition) echo 2 ;;
        files | capture | platform | desktop) echo 1 ;;
        *) echo "" ;;
    esac
}

bad=0
while IFS= read -r -d '' file; do
    rel=${file#"$src"/}
    from=${rel%%/*}
    from_rank=$(rank "$from")
    if [ -z "$from_rank" ]; then
        echo "include_layers.sh: src/$from is not in the layer list" >&2
        bad=1
        continue
    fi
    while IFS= read -r to; do
        to_rank=$(rank "$to")
        [ -n "$to_rank" ] || continue
        if [ "$to_rank" -gt "$from_rank" ]; then
            echo "src/$rel includes $to/: an arrow pointing up" >&2
            bad=1
        fi
    done < <(sed -n -E 's|^#include "([a-z_0-9]+)/.*"|\1|p' "$file")
done < <(find "$src" \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
[ "$bad" -eq 0 ] && echo "include layers: every include points down"
exit "$bad"
