#include "main_window/tool_bar_look.h"

#include <gtest/gtest.h>

namespace tessarin {
namespace {

// Where the desktop draws the title bar and what a full-screen window with nothing drawn shows
// decide the look: measured in GNOME Shell 43, KWin 5.27 and sway 1.7 (main_window_look.cpp).
TEST(ToolBarLookTest, ByPlatformAndDesktop) {
    struct Case {
        const char* platform;
        const char* desktop;
        bool ownTitleStrip;
        ToolBarHiding hiding;
        bool frameUnreported;
    };
    const Case cases[] = {
        // X11 and XWayland: placed by the program.
        {"xcb", "GNOME", false, ToolBarHiding::Unmap, false},
        {"windows", "", false, ToolBarHiding::Unmap, false},
        {"offscreen", "KDE", false, ToolBarHiding::Unmap, false},
        {"wayland", "GNOME", true, ToolBarHiding::ClearInPlace, false},
        {"wayland-egl", "ubuntu:GNOME", true, ToolBarHiding::ClearInPlace, false},
        {"wayland", "sway", true, ToolBarHiding::ClearInPlace, false},
        // An unknown compositor: the safe way.
        {"wayland", "", true, ToolBarHiding::ClearInPlace, false},
        // KWin's title bar around the window, of a height Qt does not know.
        {"wayland", "KDE", false, ToolBarHiding::ClearFullScreen, true},
        {"wayland", "kde", false, ToolBarHiding::ClearFullScreen, true},
        {"wayland", "KDEX", true, ToolBarHiding::ClearInPlace, false},
    };
    for (const Case& c : cases) {
        const ToolBarLook look = toolBarLook(c.platform, c.desktop);
        EXPECT_EQ(look.ownTitleStrip, c.ownTitleStrip) << c.platform << " " << c.desktop;
        EXPECT_EQ(look.hiding, c.hiding) << c.platform << " " << c.desktop;
        EXPECT_EQ(look.frameUnreported, c.frameUnreported) << c.platform << " " << c.desktop;
    }
}

}  // namespace
}  // namespace tessarin
