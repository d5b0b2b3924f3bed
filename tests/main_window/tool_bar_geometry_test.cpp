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

}  // namespace
}  // namespace tessarin
