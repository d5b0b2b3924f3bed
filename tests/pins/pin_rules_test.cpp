// The pin's rules: zoom and opacity steps, and the geometry that lands each picture pixel on one
// device pixel whatever the display scale.
#include "pins/pin_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarin {
namespace {

TEST(PinZoom, StepsThroughTheListAndStopsAtItsEnds) {
    struct Case {
        double from;
        int steps;
        double to;
    } cases[] = {
        {1, 1, 1.5},
        {1, 2, 2},
        {1, -1, 0.75},
        {1, -3, 0.25},
        {0.25, -1, 0.25},
        {0.25, -9, 0.25},
        {8, 1, 8},
        {6, 5, 8},
        {2, 3, 6},
        {1, 0, 1},
        // Between two steps: the next one the way the wheel turns.
        {1.2, 1, 1.5},
        {1.2, -1, 1},
        {0.3, -1, 0.25},
        {9, -1, 8},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(steppedZoom(c.from, c.steps), c.to)
            << c.from << " by " << c.steps << " steps";
    }
    // Every step is reached going up from the smallest, and 1 is among them.
    double z = pinZoomSteps().front();
    for (double step : pinZoomSteps()) {
        EXPECT_DOUBLE_EQ(z, step);
        z = steppedZoom(z, 1);
    }
    EXPECT_DOUBLE_EQ(steppedZoom(steppedZoom(1, 3), -3), 1);
}

TEST(PinOpacity, TenthsFromATwentiethToWhole) {
    struct Case {
        double from;
        int steps;
        double to;
    } cases[] = {
        {1, 1, 1},
        {1, -1, 0.9},
        {1, -8, 0.2},
        {1, -20, 0.2},
        {0.2, 1, 0.3},
        {0.5, 3, 0.8},
        {0.2, 99, 1},
        {0.2, -1, 0.2},
        // The window system hands back an opacity a little off the tenth it was given.
        {0.69999, 1, 0.8},
        {0.30196, -1, 0.2},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(steppedOpacity(c.from, c.steps), c.to)
            << c.from << " by " << c.steps << " steps";
    }
}

TEST(PinZoom, ZoomedLengthsAndTheLargestWindow) {
    EXPECT_EQ(zoomedLength(101, 1), 101);
    EXPECT_EQ(zoomedLength(101, 1.5), 152);  // 151.5 rounded
    EXPECT_EQ(zoomedLength(3, 0.25), 1);     // never nothing
    EXPECT_EQ(zoomedLength(1, 0.25), 1);
    struct Case {
        int width, height;
        double zoom;
        bool fits;
    } cases[] = {
        {2048, 10, 8, true},
        {2049, 10, 8, false},   // a side over 16384
        {1920, 1080, 4, true},  // 33.2 million pixels: 126.6 MiB
        {1920, 1080, 6, false},
        {3840, 2160, 2, true},
        {3840, 2160, 3, false},
        {4097, 8192, 1.5, false},  // 75.5 million pixels
        {200, 100, 8, true},
        // At 100 % and below any picture fits: it is never kept from being shown.
        {16384, 4096, 1, true},
        {16384, 16384, 0.5, true},
        {30000, 10, 1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zoomedSizeFits(c.width, c.height, c.zoom), c.fits)
            << c.width << " x " << c.height << " at " << c.zoom;
    }
}

TEST(PinZoom, FittingZoomForAScreen) {
    struct Case {
        int width, height, screenW, screenH;
        double zoom;
    } cases[] = {
        {800, 600, 1920, 1080, 1},      {1920, 1080, 1920, 1080, 1},
        {1921, 1080, 1920, 1080, 0.75}, {4000, 3000, 1920, 1080, 0.25},
        {3000, 1000, 1920, 1080, 0.5},  {16384, 16384, 1920, 1080, 0.25},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(fittingZoom(c.width, c.height, c.screenW, c.screenH), c.zoom)
            << c.width << " x " << c.height;
    }
}

// For every ratio and position: the window's device position, as Qt rounds its view units,
// plus the picture's offset is exactly the device pixel asked for; the offset is a border of
// at least one pixel and less than one view unit more; the window covers the picture and its
// border at every size.
TEST(PinPlacement, ThePictureLandsOnTheDevicePixelAskedFor) {
    const int border = 1;
    for (double ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 3.0}) {
        for (int device = -3; device < 64; ++device) {
            const PinPlacement p = pinPlacement(device, device + 7, ratio, border);
            const std::string name = std::to_string(device) + " at " + std::to_string(ratio);
            EXPECT_EQ(qtDeviceLength(p.windowX, ratio) + p.pictureX, device) << name;
            EXPECT_EQ(qtDeviceLength(p.windowY, ratio) + p.pictureY, device + 7) << name;
            EXPECT_GE(p.pictureX, border) << name;
            EXPECT_LT(p.pictureX, border + ratio + 1) << name;
            for (int width : {1, 2, 100, 101, 333}) {
                const PinWindowSize s =
                    pinWindowSize(width, width + 1, p.pictureX, p.pictureY, border, ratio);
                const int needX = p.pictureX + width + border;
                EXPECT_GE(qtDeviceLength(s.width, ratio), needX) << name << " width " << width;
                // The smallest that covers: one unit less would cut the border.
                EXPECT_LT(qtDeviceLength(s.width - 1, ratio), needX) << name << " " << width;
                EXPECT_GE(qtDeviceLength(s.height, ratio), p.pictureY + width + 1 + border) << name;
            }
        }
    }
}

TEST(PinPlacement, KnownCases) {
    struct Case {
        int device;
        double ratio;
        int window, picture;
    } cases[] = {
        {100, 1, 99, 1},   {100, 2, 49, 2}, {101, 2, 50, 1}, {100, 1.5, 66, 1},
        {101, 1.5, 66, 2}, {0, 1, -1, 1},   {0, 2, -1, 2},
    };
    for (const Case& c : cases) {
        const PinPlacement p = pinPlacement(c.device, 0, c.ratio, 1);
        EXPECT_EQ(p.windowX, c.window) << c.device << " at " << c.ratio;
        EXPECT_EQ(p.pictureX, c.picture) << c.device << " at " << c.ratio;
    }
    // 101 device pixels and a border of one each side at 1.5: 103 pixels need 69 units (104
    // pixels as Qt rounds them); 68 would be 102.
    EXPECT_EQ(coveringLogicalLength(103, 1.5), 69);
    EXPECT_EQ(coveringLogicalLength(102, 1.5), 68);
    EXPECT_EQ(coveringLogicalLength(0, 1.5), 0);
}

}  // namespace
}  // namespace tessarin
