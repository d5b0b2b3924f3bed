// The framing helpers' rules: windows on the monitor's picture, the window under a pixel, a
// rectangle fitted to the picture, the pixel under a view point and the loupe's place.
#include "main_window/framing_rules.h"
#include "widgets/loupe_cells.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace tessarin {

// gtest picks this overload up by argument-dependent lookup, so a failed comparison prints a
// rectangle as width x height + left + top instead of raw bytes.
void PrintTo(const CropRect& r, std::ostream* os) {
    *os << r.width << "x" << r.height << "+" << r.left << "+" << r.top;
}

namespace {

TEST(WindowsOnPicture, RelativeToTheMonitorCutToItTopmostFirst) {
    // The right one of two monitors: 1280 x 1024 at (1920, 0).
    const std::vector<DesktopRect> windows = {
        {2000, 100, 300, 200},   // inside
        {1800, 50, 400, 100},    // hangs over the left edge
        {100, 100, 500, 500},    // on the other monitor
        {3100, 900, 500, 500},   // over the bottom-right corner
        {1920, 0, 1280, 1024},   // covers the monitor
        {2500, 1024, 100, 100},  // just below it
        {2600, 300, 0, 50},      // empty
    };
    // Traced: {1800, 50, 400, 100} starts 120 left of the monitor, so it becomes left 0, width
    // 280. {3100, 900, 500, 500} becomes left 1180, width 100, height 124. The windows on the
    // other monitor, just below it and with zero width are dropped, and the order is kept.
    const std::vector<CropRect> want = {
        {80, 100, 300, 200}, {0, 50, 280, 100}, {1180, 900, 100, 124}, {0, 0, 1280, 1024}};
    EXPECT_EQ(windowsOnPicture(windows, 1920, 0, 1280, 1024), want);
}

TEST(WindowAt, TopmostWindowHoldingThePixel) {
    const std::vector<CropRect> windows = {{100, 100, 50, 50}, {0, 0, 400, 300}};
    struct Case {
        int x, y;
        std::optional<CropRect> want;
    } cases[] = {
        {120, 120, windows[0]}, {100, 100, windows[0]}, {149, 149, windows[0]},
        {150, 120, windows[1]}, {399, 299, windows[1]}, {400, 10, std::nullopt},
        {-1, 10, std::nullopt},
    };
    // The right and bottom edges are exclusive: (150, 120) misses the 100..149 span of the top
    // window and falls through to the larger one below it.
    for (const Case& c : cases) EXPECT_EQ(windowAt(windows, c.x, c.y), c.want) << c.x << "," << c.y;
    EXPECT_EQ(windowAt({}, 0, 0), std::nullopt);
}

TEST(FitToPicture, CutToThePictureAndNeverBelowTheMinimum) {
    struct Case {
        const char* name;
        CropRect rect;
        CropRect want;
    } cases[] = {
        {"inside stays", {10, 20, 300, 200}, {10, 20, 300, 200}},
        {"over the right and bottom edges is cut", {1800, 1000, 400, 300}, {1800, 1000, 120, 80}},
        {"over the left and top edges is cut", {-50, -20, 100, 100}, {0, 0, 50, 80}},
        {"small grows right and down", {500, 600, 10, 4}, {500, 600, 23, 23}},
        {"small at the far corner grows back", {1915, 1078, 5, 2}, {1897, 1057, 23, 23}},
        {"cut to a sliver, then grown", {1910, 0, 100, 100}, {1897, 0, 23, 100}},
        {"wholly right of the picture", {5000, 500, 50, 50}, {1897, 500, 23, 50}},
        {"wholly above the picture", {100, -300, 50, 50}, {100, 0, 50, 23}},
        {"the whole picture", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        {"far out of range", {2147483000, -2147483000, 2147483647, 5}, {1897, 0, 23, 23}},
    };
    // Traced: {1915, 1078, 5, 2} grows to 23 x 23, which would pass 1920 x 1080, so it shifts back
    // to 1920 - 23 = 1897 and 1080 - 23 = 1057. The far-out-of-range case checks that sums near
    // the int limits still land inside the picture.
    for (const Case& c : cases)
        EXPECT_EQ(fitToPicture(c.rect, 1920, 1080, 23, 23), c.want) << c.name;
    // When the minimum is larger than the picture, the whole picture wins over the minimum.
    EXPECT_EQ(fitToPicture({3, 3, 5, 5}, 10, 12, 23, 23), (CropRect{0, 0, 10, 12}))
        << "a picture smaller than the minimum";
}

TEST(PictureCoordinate, PixelUnderAViewPointAtEachScale) {
    struct Case {
        double view, start, scale;
        int want;
    } cases[] = {
        {0.0, 0.0, 1.0, 0},         {10.999, 0.0, 1.0, 10}, {11.0, 0.0, 1.0, 11},
        {50.5, 0.0, 2.0, 101},      {50.25, 0.0, 2.0, 100}, {301.0 / 1.5, 0.0, 1.5, 301},
        {300.9 / 1.5, 0, 1.5, 300}, {5.0, 10.0, 1.0, -5},   {110.0, 10.0, 1.5, 150},
    };
    // The view offset is taken away before scaling: (110 - 10) x 1.5 = 150. The result is the
    // floor, so 10.999 gives 10 and 5 - 10 gives -5. 301 / 1.5 must come back as 301 even though
    // the division may round just below it.
    for (const Case& c : cases)
        EXPECT_EQ(pictureCoordinate(c.view, c.start, c.scale), c.want)
            << c.view << " at " << c.scale;
}

TEST(LoupeCells, WholeDevicePixelsAtEachScale) {
    // Each cell is 8 device pixels times the ratio. A ratio of 0 falls back to 8.
    const std::pair<double, int> cases[] = {{1.0, 8}, {1.25, 10}, {1.5, 12}, {2.0, 16}, {0.0, 8}};
    for (auto [ratio, want] : cases) EXPECT_EQ(loupeCellPixels(ratio), want) << ratio;
}

TEST(LoupePlace, BesideThePointerInsideTheScreenNeverOnItsPixel) {
    const float w = 122, h = 150, sw = 1920, sh = 1080, gap = 16;
    struct Case {
        const char* name;
        float x, y;
        ViewRect want;
    } cases[] = {
        {"middle: above right", 800, 500, {816, 334, w, h}},
        {"right edge: above left", 1850, 500, {1712, 334, w, h}},
        {"top-right corner: below left", 1900, 10, {1762, 26, w, h}},
        {"top-left corner: below right", 5, 5, {21, 21, w, h}},
        {"top edge: below left", 800, 100, {662, 116, w, h}},
    };
    // Traced: in the middle the loupe sits gap right and gap + h above, at (800 + 16, 500 - 16 -
    // 150) = (816, 334). At x = 1850 the right side would end at 1988, past 1920, so it goes left
    // to 1850 - 16 - 122 = 1712. Near the top it goes below, at y + 16.
    for (const Case& c : cases) {
        const ViewRect got = loupePlace(c.x, c.y, w, h, sw, sh, gap);
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_TRUE(got.x >= 0 && got.y >= 0 && got.x + got.w <= sw && got.y + got.h <= sh)
            << c.name;
        // The pointer's pixel (one view unit here) lies clear of the loupe.
        EXPECT_TRUE(c.x + 1 <= got.x || c.x >= got.x + got.w || c.y + 1 <= got.y ||
                    c.y >= got.y + got.h)
            << c.name;
    }
    // A screen too small for any place: the loupe stays inside it.
    const ViewRect tiny = loupePlace(50, 50, w, h, 130, 160, gap);
    // 130 x 160 leaves no room beside the pointer at (50, 50), so only containment is required.
    EXPECT_TRUE(tiny.x >= 0 && tiny.y >= 0 && tiny.x + w <= 130 && tiny.y + h <= 160);
}

TEST(DeviceAlignedUnits, StartsOnAWholeDevicePixel) {
    struct Case {
        int units;
        double ratio;
        int want;
    } cases[] = {
        {101, 1.0, 101},  {101, 2.0, 101}, {101, 1.5, 100}, {102, 1.5, 102},
        {103, 1.25, 100}, {7, 1.75, 4},    {-3, 1.5, -4},   {55, 1.1, 55},
    };
    // Where units times ratio is fractional, the result moves down, never toward zero. 101 at 1.5
    // gives 151.5, so the result is 100 (150 device pixels). -3 at 1.5 gives -4.
    for (const Case& c : cases)
        EXPECT_EQ(deviceAlignedUnits(c.units, c.ratio), c.want) << c.units << " at " << c.ratio;
}

}  // namespace
}  // namespace tessarin
