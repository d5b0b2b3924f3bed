/*
 * Tests how desktop names are matched in a colon-separated desktop list, and which Qt platform
 * list windowPlatform picks from the session's facts; nullopt leaves the choice to Qt.
 */
#include "desktop/desktop_session.h"

#include <gtest/gtest.h>

#include "desktop/window_platform.h"

namespace tessarin {
namespace {

TEST(DesktopSessionTest, DesktopNamesMatchWholeWithoutRegardToCase) {
    struct Case {
        const char* list;
        const char* name;
        bool listed;
    };
    // An entry must equal the name as a whole, ignoring case: "GNOME-Classic" and "KDEX" do not
    // match, and the empty entries of "::" match nothing.
    for (const Case& c : {Case{"ubuntu:GNOME", "GNOME", true}, Case{"gnome", "GNOME", true},
                          Case{"KDE", "KDE", true}, Case{"GNOME-Classic", "GNOME", false},
                          Case{"", "GNOME", false}, Case{"KDEX", "KDE", false},
                          Case{"X-Cinnamon:KDE", "KDE", true}, Case{"::", "KDE", false}}) {
        EXPECT_EQ(desktopListed(c.list, c.name), c.listed) << c.list << " / " << c.name;
    }
    const DesktopSession kde = desktopSessionFrom("KDE");
    EXPECT_TRUE(kde.kde);
    EXPECT_FALSE(kde.gnome);
    EXPECT_FALSE(desktopSessionFrom("KDEX").kde);
    EXPECT_TRUE(desktopSessionFrom("ubuntu:GNOME").gnome);
}

TEST(DesktopSessionTest, TheWindowsPlatform) {
    struct Case {
        SessionFacts facts;  // wayland, xwayland, gnome, scaledFramebuffers
        std::optional<std::string> platform;
    };
    // Only Wayland GNOME with XWayland and unscaled framebuffers gets plain xcb; the other Wayland
    // cases list wayland first with xcb after it.
    const Case cases[] = {
        {{false, true, true, false}, std::nullopt},   // X11 session: Qt's own choice
        {{true, true, true, false}, "xcb"},           // GNOME with XWayland
        {{true, false, true, false}, "wayland;xcb"},  // GNOME without XWayland
        {{true, true, true, true}, "wayland;xcb"},    // GNOME scaling whole monitors
        {{true, true, false, false}, "wayland;xcb"},  // KDE, sway and the others
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowPlatform(c.facts), c.platform)
            << c.facts.wayland << c.facts.xwayland << c.facts.gnome << c.facts.scaledFramebuffers;
    }
}

}  // namespace
}  // namespace tessarin
