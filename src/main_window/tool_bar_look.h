#pragma once

#include <string_view>

namespace tessarin {

// How the tool bar gets out of the monitor's picture while the picture is taken.
enum class ToolBarHiding {
    // Hidden, and shown again where the program puts it (X11, Windows: a window places itself).
    Unmap,
    // Wayland: the same window stays where it is with nothing drawn in it, and turns full
    // screen once the picture is in. A window shown again would be a new one, placed anew by
    // the compositor; its own full screen and back keeps its place.
    ClearInPlace,
    // Wayland, where a full-screen window with nothing drawn shows what is below it (KWin): it
    // turns full screen at once, which also takes away the desktop's title bar around it.
    ClearFullScreen,
};

struct ToolBarLook {
    bool ownTitleStrip = false;  // the program draws the title strip, the desktop draws none
    ToolBarHiding hiding = ToolBarHiding::Unmap;
    // The desktop draws its title bar outside the window's size and does not say how large it
    // is (KWin's decoration around a Wayland window: Qt knows no margins of a frame the
    // compositor draws). The tool bar's outer size cannot take it in; tool_bar_geometry.h.
    bool frameUnreported = false;
};

// platform: Qt's platform name ("xcb", "wayland", "windows", ...); currentDesktop:
// XDG_CURRENT_DESKTOP, names separated by colons. On Wayland, GNOME draws no title bar around
// a window, and sway's would stay in the picture around a window with nothing drawn (sway and
// GNOME show nothing below a full-screen window): there the program draws its own strip and
// stays in place. KDE draws its title bar, without telling its height, and shows what is
// below a full-screen window.
ToolBarLook toolBarLook(std::string_view platform, std::string_view currentDesktop);

}  // namespace tessarin
