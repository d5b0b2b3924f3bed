/*
 * Checks chooseMonitor. A monitor whose rectangle equals the wanted one is picked whatever the
 * index; otherwise the index picks one when it lies inside the list. A negative index, an index
 * past the end or an empty list gives no monitor.
 */
#include "capture/cpu/monitor_choice.h"

#include <gtest/gtest.h>

namespace tessarin {
namespace {

TEST(ChooseMonitor, RectangleFirstThenIndex) {
    const std::vector<DesktopRect> monitors{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* name;
        int index;
        DesktopRect wanted;
        std::optional<DesktopRect> chosen;
    } cases[] = {
        {"rectangle wins over the index", 0, {1920, 0, 1280, 1024}, monitors[1]},
        {"rectangle with an index past the end", 9, {0, 0, 1920, 1080}, monitors[0]},
        {"unknown rectangle: index", 1, {5, 5, 10, 10}, monitors[1]},
        {"unknown rectangle, index past the end", 2, {5, 5, 10, 10}, std::nullopt},
        {"negative index", -1, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseMonitor(monitors, c.index, c.wanted), c.chosen);
    }
    EXPECT_EQ(chooseMonitor({}, 0, {}), std::nullopt);
}

}  // namespace
}  // namespace tessarin
