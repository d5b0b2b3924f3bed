/*
 * Checks the pure geometry and naming rules for cropping a picture taken from one of several
 * displays: finding the display a window lies on, half-to-even rounding, turning a crop in units
 * into pixels, copying a crop that may run past its source, placing a marker, a frame and its size
 * label, stepping a crop by arrow keys, minimum sizes and a timestamp name. Each test passes fixed
 * inputs straight to one function and compares the result with numbers worked out by hand. No test
 * shares state with another.
 */
#include "main_window/capture_rules.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace tessarin {
namespace {

// One row of the display table; the bounds read as left, top, right, bottom, as the side-by-side
// rows show.
struct DisplayCase {
    const char* name;
    std::vector<DisplayBounds> displays;
    int left, top;
    // Index of the chosen display and the window's offset from that display's left and top corner.
    DisplayChoice want;
};

// A window on the second display gets an offset from that display's corner: 2000 - 1920 gives 80,
// and -1000 - (-1280) gives 280. The left edge counts as inside, so x = 1920 falls on the second
// display and not the first. When no display holds the window, its raw coordinates come back as
// the offset under index 0.
TEST(ChooseDisplay, Table) {
    const DisplayBounds primary{0, 0, 1920, 1080};
    const DisplayCase cases[] = {
        {"one display", {primary}, 100, 50, {0, 100, 50}},
        {"right of two side by side", {primary, {1920, 0, 3840, 1080}}, 2000, 30, {1, 80, 30}},
        {"left of two side by side", {primary, {1920, 0, 3840, 1080}}, 300, 30, {0, 300, 30}},
        {"window exactly on the left edge", {primary}, 0, 10, {0, 0, 10}},
        {"on the second display's left edge", {primary, {1920, 0, 3840, 1080}}, 1920, 5, {1, 0, 5}},
        {"display left of the primary", {primary, {-1280, 0, 0, 1024}}, -1000, 100, {1, 280, 100}},
        {"primary while another lies left of it",
         {primary, {-1280, 0, 0, 1024}},
         10,
         20,
         {0, 10, 20}},
        {"stacked: lower display", {primary, {0, 1080, 1920, 2160}}, 200, 1500, {1, 200, 420}},
        {"stacked: upper display", {primary, {0, 1080, 1920, 2160}}, 200, 100, {0, 200, 100}},
        {"stacked above, negative top", {primary, {0, -1080, 1920, 0}}, 50, -1000, {1, 50, 80}},
        // Outside every display: the last display left of the window's left edge wins.
        {"outside all, to the right", {primary, {1920, 0, 3840, 1080}}, 5000, 30, {1, 3080, 30}},
        {"outside all, none left of it", {{100, 0, 500, 500}}, 50, 600, {0, 50, 600}},
        {"no displays", {}, 7, 8, {0, 7, 8}},
    };
    // Each field is checked on its own, so a failure names the field that is off along with the
    // row.
    for (const auto& c : cases) {
        const DisplayChoice got = chooseDisplay(c.displays, c.left, c.top);
        EXPECT_EQ(got.monitorNum, c.want.monitorNum) << c.name;
        EXPECT_EQ(got.offsetX, c.want.offsetX) << c.name;
        EXPECT_EQ(got.offsetY, c.want.offsetY) << c.name;
    }
}

TEST(RoundHalfEven, HalvesGoToEven) {
    // Ties go to the even neighbour in both signs, so -1.5 gives -2 while -0.5 gives 0. A value
    // past the int range, such as 1e12, is clamped to 2147483647 instead of overflowing.
    const std::pair<double, int> cases[] = {{2.5, 2}, {3.5, 4},    {31.0, 31},
                                            {0.5, 0}, {-0.5, 0},   {-1.5, -2},
                                            {0.6, 1}, {99.6, 100}, {1e12, 2147483647}};
    for (auto [v, want] : cases) EXPECT_EQ(roundHalfEven(v), want) << v;
}

struct CropCase {
    const char* name;
    // Position and size in units; the same scale is passed for both axes below.
    double x, y, w, h, scale;
    CropRect want;
};

TEST(CropRectangle, Table) {
    const CropCase cases[] = {
        {"15,15 70x70", 15, 15, 70, 70, 1.0, {15, 15, 70, 70}},
        {"X 10.5 W 20.5: 20 columns from 10", 10.5, 0, 20.5, 10, 1.0, {10, 0, 20, 10}},
        {"X 0.6 W 99.6: 100 columns from 1", 0.6, 0, 99.6, 10, 1.0, {1, 0, 100, 10}},
        {"15,15 70x70 at 150 %", 15, 15, 70, 70, 1.5, {22, 22, 105, 105}},
        {"X 10.5 W 20.5 at 150 %", 10.5, 0, 20.5, 10, 1.5, {16, 0, 31, 15}},
        {"X 0.6 W 99.6 at 150 %", 0.6, 0, 99.6, 10, 1.5, {1, 0, 149, 15}},
        {"15,15 70x70 at 200 %", 15, 15, 70, 70, 2.0, {30, 30, 140, 140}},
        {"X 10.5 W 20.5 at 200 %", 10.5, 0, 20.5, 10, 2.0, {21, 0, 41, 20}},
        {"X 0.6 W 99.6 at 200 %", 0.6, 0, 99.6, 10, 2.0, {1, 0, 199, 20}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cropRectangle(c.x, c.y, c.w, c.h, c.scale, c.scale), c.want) << c.name;
    }
}

// A source picture whose every pixel encodes its own position.
struct Picture {
    int w, h;
    std::vector<std::uint32_t> px;
    // Each pixel is opaque, with y shifted 12 bits above x, so for sides under 4096 every pixel
    // differs and a wrong copy shows which source pixel it took.
    Picture(int w_, int h_) : w(w_), h(h_), px(std::size_t(w_) * h_) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px[std::size_t(y) * w + x] = 0xFF000000u | (y << 12) | x;
    }
    std::uint32_t at(int x, int y) const { return px[std::size_t(y) * w + x]; }
    // The rows are packed, so the byte stride callers pass is w * 4.
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(px.data()); }
};

TEST(CopyClipped, InsideCopiesExactPixels) {
    const Picture src(200, 120);
    // With the scales left out, the rectangle keeps its unscaled size of 70 x 70, which the index
    // 69 * 70 + 69 below relies on.
    const CropRect r = cropRectangle(15, 15, 70, 70);
    std::vector<std::uint32_t> dst(std::size_t(r.width) * r.height, 0);
    // Strides are given in bytes. The fill colour must not show when the crop lies wholly inside
    // the source.
    const bool whole = copyClipped(src.bytes(), src.w, src.h, src.w * 4, r,
                                   reinterpret_cast<std::uint8_t*>(dst.data()), r.width, r.height,
                                   r.width * 4, 0xFF123456);
    // The result is true because every pixel came from the source.
    EXPECT_TRUE(whole);
    EXPECT_EQ(dst[0], src.at(15, 15));
    EXPECT_EQ(dst[69 * 70 + 69], src.at(84, 84));
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            ASSERT_EQ(dst[std::size_t(y) * r.width + x], src.at(15 + x, 15 + y)) << x << "," << y;
}

// A crop that reaches past any edge returns false. It keeps the source pixels that overlap the
// picture and fills every other pixel with the opaque colour.
TEST(CopyClipped, PartsOutsideTheSourceAreFilledOpaque) {
    const Picture src(50, 40);
    const std::uint32_t fill = 0xFF404040;
    struct Case {
        const char* name;
        CropRect r;
    } cases[] = {
        {"over the right and bottom edges", {40, 30, 20, 20}},
        {"over the left and top edges", {-5, -3, 20, 20}},
        {"wholly outside", {100, 100, 10, 10}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> dst(std::size_t(c.r.width) * c.r.height, 0);
        EXPECT_FALSE(copyClipped(src.bytes(), src.w, src.h, src.w * 4, c.r,
                                 reinterpret_cast<std::uint8_t*>(dst.data()), c.r.width, c.r.height,
                                 c.r.width * 4, fill))
            << c.name;
        for (int y = 0; y < c.r.height; ++y) {
            for (int x = 0; x < c.r.width; ++x) {
                const int sx = c.r.left + x, sy = c.r.top + y;
                const bool inside = sx >= 0 && sy >= 0 && sx < src.w && sy < src.h;
                // The expected value is worked out for each pixel from whether its source position
                // lies in the picture.
                ASSERT_EQ(dst[std::size_t(y) * c.r.width + x], inside ? src.at(sx, sy) : fill)
                    << c.name << " at " << x << "," << y;
            }
        }
    }
}

TEST(CopyClipped, NoSourcePictureFillsEverything) {
    std::array<std::uint32_t, 4> dst{};
    // A null source with zero sizes is allowed: every destination pixel becomes the fill, and the
    // result is false.
    EXPECT_FALSE(copyClipped(nullptr, 0, 0, 0, {0, 0, 2, 2},
                             reinterpret_cast<std::uint8_t*>(dst.data()), 2, 2, 8, 0xFF404040));
    for (auto p : dst) EXPECT_EQ(p, 0xFF404040u);
}

// The marker sits 20 pixels right of and below the pointer, measured from the chosen display's
// corner. On the display above, -900 - (-1080) + 20 gives 200. An index outside the list, whether
// too large or negative, gives no position.
TEST(MarkerPosition, Table) {
    const std::vector<DisplayBounds> displays = {
        {0, 0, 1920, 1080}, {1920, 0, 3840, 1080}, {0, -1080, 1920, 0}};
    struct Case {
        const char* name;
        int monitor;
        float px, py;
        std::optional<MarkerPosition> want;
    } cases[] = {
        {"primary", 0, 300, 200, MarkerPosition{320, 220}},
        {"right display", 1, 2000, 100, MarkerPosition{100, 120}},
        {"display above: trails the pointer", 2, 500, -900, MarkerPosition{520, 200}},
        {"display removed", 3, 10, 10, std::nullopt},
        {"negative index", -1, 10, 10, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = markerPosition(displays, c.monitor, c.px, c.py);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(got->x, c.want->x) << c.name;
            EXPECT_EQ(got->y, c.want->y) << c.name;
        }
    }
}

// A 70 x 70 frame in a 1920 x 1080 picture is slid back inside: 1920 - 70 gives 1850, and 1080 -
// 70 gives 1010. A negative start is clamped to 0.
TEST(PlaceFrameInside, Table) {
    struct Case {
        const char* name;
        float x, y;
        FramePlacement want;
    } cases[] = {
        {"inside stays", 115, 65, {115, 65}},
        {"past the right edge slides left", 1900, 30, {1850, 30}},
        {"past the bottom edge slides up", 30, 1075, {30, 1010}},
        {"negative start moves in", -10, -5, {0, 0}},
    };
    for (const auto& c : cases) {
        const auto got = placeFrameInside(c.x, c.y, 70, 70, 1920, 1080);
        EXPECT_EQ(got.x, c.want.x) << c.name;
        EXPECT_EQ(got.y, c.want.y) << c.name;
    }
    // A picture smaller than the frame: it starts at the corner.
    const auto small = placeFrameInside(20, 20, 70, 70, 50, 40);
    EXPECT_EQ(small.x, 0);
    EXPECT_EQ(small.y, 0);
}

// Without edge the crop moves but keeps its size, and it stops where its far side meets the
// picture: right stops at 100 - 20 = 80, and down stops at 80 - 30 = 50. With edge, right and down
// grow the width and height, while left and up shrink them. Shrinking stops at 15, so 20 - 10
// gives 15. Growing stops at the picture's side, so 40 + 60 reaches 100. A crop already below the
// minimum is not raised to it; it only refuses to shrink further.
TEST(StepCrop, Table) {
    // A 100 x 80 picture, the minimum 15 x 15, a 20 x 30 crop at (40, 20).
    const CropRect start{40, 20, 20, 30};
    using enum FrameArrow;
    struct Case {
        const char* name;
        CropRect from;
        FrameArrow arrow;
        bool edge;
        int step;
        CropRect want;
    } cases[] = {
        {"right moves one pixel", start, Right, false, 1, {41, 20, 20, 30}},
        {"left moves one pixel", start, Left, false, 1, {39, 20, 20, 30}},
        {"up moves one pixel", start, Up, false, 1, {40, 19, 20, 30}},
        {"down by ten", start, Down, false, 10, {40, 30, 20, 30}},
        {"left stops at the picture's left edge",
         {3, 20, 20, 30},
         Left,
         false,
         10,
         {0, 20, 20, 30}},
        {"down stops at the picture's bottom", {40, 45, 20, 30}, Down, false, 10, {40, 50, 20, 30}},
        {"right stops at the picture's right edge",
         {79, 0, 20, 30},
         Right,
         false,
         10,
         {80, 0, 20, 30}},
        {"edge: right grows the width", start, Right, true, 1, {40, 20, 21, 30}},
        {"edge: left shrinks the width", start, Left, true, 1, {40, 20, 19, 30}},
        {"edge: down grows the height", start, Down, true, 10, {40, 20, 20, 40}},
        {"edge: up shrinks the height", start, Up, true, 10, {40, 20, 20, 20}},
        {"edge: shrink stops at the minimum", start, Left, true, 10, {40, 20, 15, 30}},
        {"edge: grow stops at the picture's right edge", start, Right, true, 50, {40, 20, 60, 30}},
        {"edge: grow stops at the picture's bottom", start, Down, true, 50, {40, 20, 20, 60}},
        {"edge: below the minimum already, no shrink",
         {40, 20, 12, 30},
         Left,
         true,
         1,
         {40, 20, 12, 30}},
        {"edge: below the minimum, grows", {40, 20, 12, 30}, Right, true, 1, {40, 20, 13, 30}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stepCrop(c.from, c.arrow, c.edge, c.step, 100, 80, 15, 15), c.want) << c.name;
    }
}

// The minimum is the smallest whole pixel count covering 15 units, which is the ceiling and not
// half-even rounding. At 1.5, 22.5 gives 23, whereas roundHalfEven would give 22.
TEST(MinimumPixels, FifteenUnitsAtEachScale) {
    const std::pair<double, int> cases[] = {{1.0, 15}, {1.25, 19}, {1.5, 23}, {2.0, 30}};
    for (auto [scale, want] : cases) EXPECT_EQ(minimumPixels(15.0, scale), want) << scale;
    // At every scale the minimum in pixels is a frame of at least 15 units, and one pixel
    // less would be below it.
    for (auto [scale, want] : cases) {
        EXPECT_GE(want / scale, 15.0) << scale;
        EXPECT_LT((want - 1) / scale, 15.0) << scale;
    }
}

// The label goes above the frame's left corner, 100 - 4 - 20 giving 76. If that leaves the screen,
// it goes below: 10 + 70 + 4 gives 84. For a full-height frame it goes to the right (174), or to
// the left if the right side has no room (900 - 4 - 60 gives 836). Its x is pushed back so the
// label stays on the screen.
TEST(SizeLabelPlace, BesideTheFrameInsideTheScreen) {
    // A 60 x 20 label on a 1000 x 800 screen, 4 units clear of the frame.
    struct Case {
        const char* name;
        ViewRect frame;
        ViewRect want;
    } cases[] = {
        {"above the frame's left corner", {100, 100, 70, 70}, {100, 76, 60, 20}},
        {"at the top edge: below", {100, 10, 70, 70}, {100, 84, 60, 20}},
        {"near the right edge: pushed left, still above", {980, 300, 15, 15}, {940, 276, 60, 20}},
        {"full height: right of it", {100, 0, 70, 800}, {174, 0, 60, 20}},
        {"full height at the right edge: left of it", {900, 0, 100, 800}, {836, 0, 60, 20}},
        {"the whole screen: inside its corner", {0, 0, 1000, 800}, {4, 4, 60, 20}},
    };
    for (const auto& c : cases) {
        const ViewRect got = sizeLabelPlace(c.frame, 60, 20, 1000, 800, 4);
        EXPECT_EQ(got, c.want) << c.name;
        // Whatever rule picks the place, the label must end up wholly on the screen.
        EXPECT_TRUE(got.x >= 0 && got.y >= 0 && got.x + got.w <= 1000 && got.y + got.h <= 800)
            << c.name;
    }
}

TEST(TimestampName, FifteenCharacters) {
    // Fields are zero-padded to fixed widths as year, month, day, a dash, then hour, minute,
    // second, which gives 15 characters.
    EXPECT_EQ(timestampName(2026, 12, 3, 7, 5, 9), "20261203-070509");
    EXPECT_EQ(timestampName(2026, 1, 31, 23, 59, 58), "20260131-235958");
    EXPECT_EQ(timestampName(2026, 1, 31, 23, 59, 58).size(), 15u);
}

}  // namespace
}  // namespace tessarin
