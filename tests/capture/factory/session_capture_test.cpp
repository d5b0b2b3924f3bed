/*
 * Checks chooseSessionCapture on a WAYLAND_DISPLAY value and a UI platform name. With no display
 * named, the answer is X11. With one named, it is Wayland for wayland, wayland-egl and the empty
 * name, and XWaylandPortal for xcb and offscreen.
 */
#include "capture/factory/session_capture.h"

#include <gtest/gtest.h>

namespace tessarin {
namespace {

TEST(ChooseSessionCapture, Cases) {
    struct Case {
        const char* waylandDisplay;
        const char* uiPlatform;
        SessionCapture want;
    };
    const Case cases[] = {
        {"", "xcb", SessionCapture::X11},
        {"", "", SessionCapture::X11},
        {"", "wayland", SessionCapture::X11},  // no compositor named: X11 as always
        {"wayland-0", "wayland", SessionCapture::Wayland},
        {"wayland-0", "wayland-egl", SessionCapture::Wayland},
        {"wayland-0", "", SessionCapture::Wayland},  // no windows: nothing to be misplaced
        {"wayland-0", "xcb", SessionCapture::XWaylandPortal},
        {"wayland-0", "offscreen", SessionCapture::XWaylandPortal},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseSessionCapture(c.waylandDisplay, c.uiPlatform), c.want)
            << "WAYLAND_DISPLAY=" << c.waylandDisplay << " platform=" << c.uiPlatform;
    }
}

}  // namespace
}  // namespace tessarin
