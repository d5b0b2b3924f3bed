/*
 * Turns the pin's rules into arithmetic: zoom moves through a fixed list, opacity in tenths,
 * enlarged sizes are capped, and window geometry keeps one picture pixel on one device pixel.
 * qtDeviceLength models Qt's rounding. coveringLogicalLength and placeOnAxis start from a floor
 * estimate and correct it with that rounding, so pinPlacement and pinWindowSize give units that Qt
 * maps back to the device pixels asked for.
 */
#include "pins/pin_rules.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessarin {
namespace {

// Enlarged by whole factors (and 1.5) so a picture pixel stays a block of screen pixels;
// reduced in quarters.
constexpr std::array<double, 10> kZoomSteps{0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4, 6, 8};
// The tolerance that lets a zoom equal to a step up to rounding count as that step, so stepping
// moves past it.
constexpr double kSame = 1e-9;

}  // namespace

std::span<const double> pinZoomSteps() {
    return kZoomSteps;
}

// Example: 1.2 goes up one step to 1.5 and down one step to 1; 8 up stays 8, because no step lies
// above it.
double steppedZoom(double zoom, int steps) {
    for (; steps > 0; --steps) {
        const auto next = std::find_if(kZoomSteps.begin(), kZoomSteps.end(),
                                       [zoom](double s) { return s > zoom + kSame; });
        zoom = next == kZoomSteps.end() ? kZoomSteps.back() : *next;
    }
    for (; steps < 0; ++steps) {
        const auto next = std::find_if(kZoomSteps.rbegin(), kZoomSteps.rend(),
                                       [zoom](double s) { return s < zoom - kSame; });
        zoom = next == kZoomSteps.rend() ? kZoomSteps.front() : *next;
    }
    return zoom;
}

double steppedOpacity(double opacity, int steps) {
    // The window system may hand back an opacity a little off the tenth it was given.
    const long tenths = std::lround(opacity * 10) + steps;
    // 0.68 plus one notch: lround(6.8) is 7, plus 1 is 8, giving 0.8; the floor is lround(2)
    // tenths.
    return std::clamp(tenths, std::lround(kPinMinOpacity * 10), 10L) / 10.0;
}

int zoomedLength(int pixels, double zoom) {
    // Three pixels at 0.25 give 0.75, which rounds to 1, the least allowed.
    return std::max(1, int(std::lround(pixels * zoom)));
}

bool zoomedSizeFits(int width, int height, double zoom) {
    if (zoom <= 1) return true;
    const int w = zoomedLength(width, zoom);
    const int h = zoomedLength(height, zoom);
    return w <= kPinMaxDeviceSide && h <= kPinMaxDeviceSide &&
           static_cast<long long>(w) * h <= kPinMaxZoomedPixels;
}

double fittingZoom(int pictureWidth, int pictureHeight, int width, int height) {
    // Largest step first, skipping the enlargements: 3000 x 2000 into 1920 x 1080 fails at 1 and
    // 0.75 and returns 0.5 (1500 x 1000).
    for (auto step = kZoomSteps.rbegin(); step != kZoomSteps.rend(); ++step) {
        if (*step > 1) continue;
        if (zoomedLength(pictureWidth, *step) <= width &&
            zoomedLength(pictureHeight, *step) <= height)
            return *step;
    }
    return kZoomSteps.front();
}

int qtDeviceLength(int logical, double ratio) {
    const double d = logical * ratio;
    // Half away from zero: 3 units at 1.5 are 4.5 and become 5.
    return d >= 0 ? int(d + 0.5) : int(d - 0.5);
}

// 2560 at 1.5: floor gives 1706, which is 2559 device pixels, too short, so the result is 1707,
// which is 2561.
int coveringLogicalLength(int devicePixels, double ratio) {
    int logical = std::max(0, int(std::floor(devicePixels / ratio)));
    while (qtDeviceLength(logical, ratio) < devicePixels) ++logical;
    return logical;
}

namespace {

// The last view unit whose device position is at or before `device`, and the device pixels
// left between them.
void placeOnAxis(int device, double ratio, int border, int& window, int& picture) {
    // The border is subtracted first, so the picture keeps at least border device pixels before
    // it.
    const int edge = device - border;
    int logical = int(std::floor(edge / ratio));
    while (qtDeviceLength(logical, ratio) > edge) --logical;
    while (qtDeviceLength(logical + 1, ratio) <= edge) ++logical;
    window = logical;
    // Device 101, ratio 1.5, border 1: edge 100, window 66 (99 device), picture offset 2.
    picture = device - qtDeviceLength(logical, ratio);
}

}  // namespace

PinPlacement pinPlacement(int deviceX, int deviceY, double ratio, int border) {
    PinPlacement p;
    placeOnAxis(deviceX, ratio, border, p.windowX, p.pictureX);
    placeOnAxis(deviceY, ratio, border, p.windowY, p.pictureY);
    return p;
}

PinWindowSize pinWindowSize(int width, int height, int pictureX, int pictureY, int border,
                            double ratio) {
    // Offset plus picture plus the right or bottom border: 2 + 100 + 1 = 103 at 1.5 needs 69
    // units.
    return {coveringLogicalLength(pictureX + width + border, ratio),
            coveringLogicalLength(pictureY + height + border, ratio)};
}

}  // namespace tessarin
