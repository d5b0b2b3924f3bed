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
    };
    const Case cases[] = {
        {"xcb", "GNOME", false, ToolBarHiding::Unmap},  // X11 and XWayland: placed by the program
        {"windows", "", false, ToolBarHiding::Unmap},
        {"offscreen", "KDE", false, ToolBarHiding::Unmap},
        {"wayland", "GNOME", true, ToolBarHiding::ClearInPlace},
        {"wayland-egl", "ubuntu:GNOME", true, ToolBarHiding::ClearInPlace},
        {"wayland", "sway", true, ToolBarHiding::ClearInPlace},
        {"wayland", "", true, ToolBarHiding::ClearInPlace},  // an unknown compositor: the safe way
        {"wayland", "KDE", false, ToolBarHiding::ClearFullScreen},
        {"wayland", "kde", false, ToolBarHiding::ClearFullScreen},
        {"wayland", "KDEX", true, ToolBarHiding::ClearInPlace},
    };
    for (const Case& c : cases) {
        const ToolBarLook look = toolBarLook(c.platform, c.desktop);
        EXPECT_EQ(look.ownTitleStrip, c.ownTitleStrip) << c.platform << " " << c.desktop;
        EXPECT_EQ(look.hiding, c.hiding) << c.platform << " " << c.desktop;
    }
}

}  // namespace
}  // namespace tessarin
