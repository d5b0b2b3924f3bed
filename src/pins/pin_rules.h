#pragma once

#include <span>

namespace tessarin {

// The pin's rules as plain values: zoom and opacity steps, and the window geometry that puts
// one picture pixel on one device pixel at any display scale. Lengths called "device" are
// screen pixels; "logical" ones are Qt's view units (device pixels divided by the ratio).

// The zoom factors the wheel steps through, smallest first; 1 is among them.
std::span<const double> pinZoomSteps();

// The zoom `steps` wheel notches from `zoom` (positive: larger), held at the ends of the list.
// A zoom between two steps goes to the next step in the direction asked.
double steppedZoom(double zoom, int steps);

// The window opacity `steps` notches from `opacity` (positive: more opaque), in tenths from
// kPinMinOpacity to 1.
inline constexpr double kPinMinOpacity = 0.2;
double steppedOpacity(double opacity, int steps);

// The picture's length on screen at `zoom`, in device pixels: at least one.
int zoomedLength(int pixels, double zoom);

// Whether the picture may be enlarged to `zoom`: a window the window systems take (X11 caps a
// side at 32767; 16384 leaves room) whose pixels, which the window keeps, stay within 128 MiB.
// 100 % and less always fit: a picture is never kept from being shown.
inline constexpr int kPinMaxDeviceSide = 16384;
inline constexpr long long kPinMaxZoomedPixels = 8192LL * 4096;
bool zoomedSizeFits(int width, int height, double zoom);

// The largest zoom step up to 100 % at which the picture fits into width x height device
// pixels (a screen), the smallest step when none does.
double fittingZoom(int pictureWidth, int pictureHeight, int width, int height);

// The smallest whole number of view units whose device length, as Qt rounds it (the units
// times the ratio, rounded half up), covers `devicePixels`.
int coveringLogicalLength(int devicePixels, double ratio);

// Where a pin goes so that its picture's top-left pixel lands on device pixel (x, y) of the
// screen (counted from the screen's top-left corner): the window's top-left in view units from
// the screen's top-left, and the picture's offset inside the window in device pixels. Qt places
// a window on a whole view unit, a device pixel only at some ratios; the picture's offset takes
// up the rest, so it is at least `border` and less than `border` plus the ratio.
struct PinPlacement {
    int windowX = 0;  // view units from the screen's left edge
    int windowY = 0;
    int pictureX = 0;  // device pixels from the window's left edge
    int pictureY = 0;
    friend bool operator==(const PinPlacement&, const PinPlacement&) = default;
};
PinPlacement pinPlacement(int deviceX, int deviceY, double ratio, int border);

// The window's size in view units for a picture of width x height device pixels drawn at
// (pictureX, pictureY) device pixels inside it with `border` device pixels right and below:
// every side covers its device pixels, so nothing of the picture is cut or scaled.
struct PinWindowSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PinWindowSize&, const PinWindowSize&) = default;
};
PinWindowSize pinWindowSize(int width, int height, int pictureX, int pictureY, int border,
                            double ratio);

// Qt's rounding of a length in view units to device pixels (Qt rounds half up).
int qtDeviceLength(int logical, double ratio);

}  // namespace tessarin
