#include "main_window/tool_bar_geometry.h"

#include <gtest/gtest.h>

namespace tessarin {
namespace {

TEST(FramedClientRect, Table) {
    struct Case {
        const char* name;
        FrameMargins margins;
        ClientRect want;
    } cases[] = {
        {"no frame", {0, 0, 0, 0}, {300, 200, 150, 60}},
        {"thin border and title", {1, 20, 1, 1}, {301, 220, 148, 39}},
        {"border on every side", {5, 29, 5, 5}, {305, 229, 140, 26}},
        {"title only", {0, 37, 0, 0}, {300, 237, 150, 23}},
        // The button row stays whole: the window grows below the outer height.
        {"title taller than the outer height leaves", {0, 41, 0, 0}, {300, 241, 150, 21}},
        {"frame wider than the outer width leaves", {40, 10, 40, 10}, {340, 210, 80, 40}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(framedClientRect(300, 200, c.margins, 150, 60, 80, 21), c.want) << c.name;
    }
}

// The tool bar's client area for its 150 x 60 outer size. Under a frame the desktop draws but
// does not report (KWin's title bar on Wayland) the buttons fill the client area: a client of
// the whole outer size would leave an empty band below them under the title bar.
TEST(ToolBarClientRect, Table) {
    struct Case {
        const char* name;
        FrameMargins margins;
        bool frameUnreported;
        ClientRect want;
    } cases[] = {
        {"X11 frame", {1, 20, 1, 1}, false, {301, 220, 148, 39}},
        {"no frame at all (own title strip)", {0, 0, 0, 0}, false, {300, 200, 150, 60}},
        {"unreported frame: the button row", {0, 0, 0, 0}, true, {300, 200, 150, 21}},
        // Should the desktop come to report its frame, the frame is taken as it is.
        {"unreported frame, margins known after all", {0, 30, 0, 0}, true, {300, 230, 150, 30}},
        {"unreported frame, margins too large", {0, 45, 0, 0}, true, {300, 245, 150, 21}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toolBarClientRect(300, 200, c.margins, c.frameUnreported, 150, 60, 80, 21),
                  c.want)
            << c.name;
    }
}

}  // namespace
}  // namespace tessarin
