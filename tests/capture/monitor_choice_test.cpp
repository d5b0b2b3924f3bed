/*
 * Checks how a display is picked. deviceRectOfScreen turns a toolkit screen (device-pixel
 * top-left, logical size, ratio) into a device rectangle. identifyDisplay joins that rectangle
 * with the wanted index and whatever the platform names at the top-left, and chooseOutput picks an
 * entry of the output list from the result. The table shows the order: the named monitor's handle
 * first, then an exact rectangle, then the index. chooseMonitor does the same over plain
 * rectangles, which carry no handles.
 */
#include "capture/monitor_choice.h"

#include <gtest/gtest.h>

namespace tessarin {
namespace {

// A screen as the window toolkit describes it: top-left in device pixels, size in logical ones.
struct ToolkitScreen {
    int left, top, logicalWidth, logicalHeight;
    double ratio;
};

// Monitor handles for the table, kept non-zero and distinct, since an entry with handle 0 has no
// handle.
constexpr std::uintptr_t kPrimary = 0x10, kRight = 0x20, kLeft = 0x30;

// In each output entry the third and fourth numbers are the adapter and the output's place on it.
// The index asked for counts only adapter 0's outputs: in the seventh case index 1 finds the third
// entry (adapter 0, output 1), and in the eighth, where adapter 0 holds only output 0, it finds
// nothing.
TEST(ChooseOutput, MonitorHandleThenRectangleThenIndex) {
    const OutputEntry primary{kPrimary, {0, 0, 1920, 1080}, 0, 0};
    struct Case {
        const char* name;
        ToolkitScreen screen;
        int index;
        std::optional<OutputEntry> atTopLeft;  // what the platform names at the top-left
        std::vector<OutputEntry> outputs;
        // Position in `outputs` of the entry expected, or nullopt when none should be chosen.
        std::optional<std::size_t> chosen;
    } cases[] = {
        {"2560 x 1440 at 150 % (1707 x 960 logical, 2561 x 1440 by the toolkit)",
         {1920, 0, 1707, 960, 1.5},
         1,
         OutputEntry{kRight, {1920, 0, 2560, 1440}},
         {primary, {kRight, {1920, 0, 2560, 1440}, 0, 1}},
         1},
        {"2256 x 1504 at 150 % (1504 x 1003 logical, 2256 x 1505 by the toolkit)",
         {0, 0, 1504, 1003, 1.5},
         0,
         OutputEntry{kPrimary, {0, 0, 2256, 1504}},
         {{kPrimary, {0, 0, 2256, 1504}, 0, 0}},
         0},
        {"2560 x 1600 at 150 % left of the primary, outputs listed in another order",
         {-2560, 0, 1707, 1067, 1.5},
         1,
         OutputEntry{kLeft, {-2560, 0, 2560, 1600}},
         {{kLeft, {-2560, 0, 2560, 1600}, 0, 0}, {kPrimary, {0, 0, 1920, 1080}, 0, 1}},
         0},
        {"panel on the second adapter, external monitor on the default one",
         {-2256, 0, 1504, 1003, 1.5},
         1,
         OutputEntry{kLeft, {-2256, 0, 2256, 1504}},
         {primary, {kLeft, {-2256, 0, 2256, 1504}, 1, 0}},
         1},
        {"outputs without handles: the platform's exact rectangle finds it",
         {1920, 0, 1707, 960, 1.5},
         0,
         OutputEntry{kRight, {1920, 0, 2560, 1440}},
         {{0, {0, 0, 1920, 1080}, 0, 0}, {0, {1920, 0, 2560, 1440}, 0, 1}},
         1},
        {"1920 x 1080 at 125 %: the toolkit's rectangle is exact, no handle needed",
         {1920, 0, 1536, 864, 1.25},
         0,
         std::nullopt,
         {primary, {0, {1920, 0, 1920, 1080}, 0, 1}},
         1},
        {"nothing named at the top-left, no rectangle matches: the index",
         {1920, 0, 1707, 960, 1.5},
         1,
         std::nullopt,
         {{kRight, {1920, 0, 2560, 1440}, 1, 0}, primary, {0, {1920, 0, 2560, 1440}, 0, 1}},
         2},
        {"index past the default adapter's outputs",
         {5000, 0, 100, 100, 1.0},
         1,
         std::nullopt,
         {primary, {kRight, {1920, 0, 2560, 1440}, 1, 1}},
         std::nullopt},
        {"a handle nobody lists: the rectangle",
         {0, 0, 1920, 1080, 1.0},
         3,
         OutputEntry{0x99, {0, 0, 1920, 1080}},
         {{kRight, {1920, 0, 2560, 1440}, 0, 0}, primary},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolkitScreen& s = c.screen;
        const DesktopRect rect =
            deviceRectOfScreen(s.left, s.top, s.logicalWidth, s.logicalHeight, s.ratio);
        // The toolkit's rectangle is rebuilt as in use, so rounding slips such as 1707 x 1.5 =
        // 2560.5 becoming 2561 reach chooseOutput, and only a handle or the index can still find
        // that monitor.
        EXPECT_EQ(chooseOutput(c.outputs, identifyDisplay(c.index, rect, c.atTopLeft)), c.chosen);
    }
    // An empty output list gives no choice even when a handle is named.
    EXPECT_EQ(chooseOutput({}, {0, {}, kPrimary}), std::nullopt);
}

// Each size is logical times ratio, rounded to the nearest with halves going up: 1536 x 1.25 =
// 1920 exactly, while 1003 x 1.5 = 1504.5 gives 1505. The top-left passes through unchanged.
TEST(DeviceRectOfScreen, SizeIsLogicalTimesRatioRounded) {
    struct Case {
        ToolkitScreen screen;
        DesktopRect rect;
    } cases[] = {
        {{0, 0, 1920, 1080, 1.0}, {0, 0, 1920, 1080}},
        {{1920, 0, 1536, 864, 1.25}, {1920, 0, 1920, 1080}},
        // One pixel more than the monitor: why the monitor is found by its handle.
        {{-2560, 0, 1707, 960, 1.5}, {-2560, 0, 2561, 1440}},
        {{0, 0, 1504, 1003, 1.5}, {0, 0, 2256, 1505}},
        {{0, 0, 1920, 1080, 2.0}, {0, 0, 3840, 2160}},
    };
    for (const auto& c : cases) {
        const ToolkitScreen& s = c.screen;
        EXPECT_EQ(deviceRectOfScreen(s.left, s.top, s.logicalWidth, s.logicalHeight, s.ratio),
                  c.rect);
    }
}

// The rectangle is matched before the index, and the index is used only when it lies inside the
// list; a negative index with an empty rectangle finds nothing.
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
