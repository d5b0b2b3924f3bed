/*
 * Finds the chosen monitor's rectangle inside a portal screenshot of all monitors. It takes the
 * whole picture when its size is the monitor's own. Otherwise it tries the physical layout, whose
 * bounding box must equal the picture exactly, and then the logical layout, scaled uniformly.
 * extent computes the bounding box, and inside rejects any crop that leaves the picture.
 */
#include "capture/portal/portal_crop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tessarin {
namespace {

// Right and bottom are exclusive, and long keeps left plus width from overflowing int.
struct Box {
    long left, top, right, bottom;
};

template <class RectOf>
Box extent(const std::vector<PortalMonitor>& monitors, RectOf rectOf) {
    // Seeded at the first monitor's top-left, so the list must not be empty; portalCrop checks
    // this before calling.
    Box b{rectOf(monitors.front()).left, rectOf(monitors.front()).top,
          rectOf(monitors.front()).left, rectOf(monitors.front()).top};
    for (const PortalMonitor& m : monitors) {
        const DesktopRect r = rectOf(m);
        b.left = std::min<long>(b.left, r.left);
        b.top = std::min<long>(b.top, r.top);
        b.right = std::max<long>(b.right, long(r.left) + r.width);
        b.bottom = std::max<long>(b.bottom, long(r.top) + r.height);
    }
    return b;
}

// True only for a non-empty rectangle lying wholly within 0..width and 0..height.
bool inside(const DesktopRect& r, int width, int height) {
    return r.width > 0 && r.height > 0 && r.left >= 0 && r.top >= 0 &&
           long(r.left) + r.width <= width && long(r.top) + r.height <= height;
}

}  // namespace

std::optional<DesktopRect> portalCrop(int pictureWidth, int pictureHeight,
                                      const std::vector<PortalMonitor>& monitors,
                                      const PortalMonitor& chosen) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || chosen.deviceWidth <= 0 ||
        chosen.deviceHeight <= 0 || chosen.logical.width <= 0 || chosen.logical.height <= 0)
        return std::nullopt;
    // One monitor, or a picture of just this monitor: all of it.
    if (pictureWidth == chosen.deviceWidth && pictureHeight == chosen.deviceHeight)
        return DesktopRect{0, 0, chosen.deviceWidth, chosen.deviceHeight};
    // An empty list leaves no layout to check a larger picture against.
    if (monitors.empty()) return std::nullopt;

    // Physical layout: every monitor at its own pixels from its top-left.
    const Box physical = extent(monitors, [](const PortalMonitor& m) {
        return DesktopRect{m.logical.left, m.logical.top, m.deviceWidth, m.deviceHeight};
    });
    // Example: 2560x1440 at (0,0) and 1920x1080 at (2560,0) span 4480x1440, so the picture must be
    // exactly that.
    if (physical.right - physical.left == pictureWidth &&
        physical.bottom - physical.top == pictureHeight) {
        const DesktopRect crop{int(chosen.logical.left - physical.left),
                               int(chosen.logical.top - physical.top), chosen.deviceWidth,
                               chosen.deviceHeight};
        // A crop outside the picture falls through to the logical layout.
        if (inside(crop, pictureWidth, pictureHeight)) return crop;
    }

    // Logical layout: the logical extent at one scale, the same across and down.
    const Box logical = extent(monitors, [](const PortalMonitor& m) { return m.logical; });
    const double k = double(pictureWidth) / double(logical.right - logical.left);
    // The scale comes from the widths, and the heights must agree with it to within one pixel.
    if (!(k > 0) || std::abs(double(logical.bottom - logical.top) * k - pictureHeight) > 1.0)
        return std::nullopt;
    const auto at = [k](long v) { return int(std::lround(double(v) * k)); };
    const int left = at(chosen.logical.left - logical.left);
    const int top = at(chosen.logical.top - logical.top);
    // Example: logical extent 3627x1080 in a 7254x2160 picture gives k = 2, so a monitor at
    // (1707,0) sized 1920x1080 crops to left 3414 and width 7254 - 3414 = 3840. Taking the width
    // as rounded right edge minus rounded left edge lets neighbouring parts meet without a gap or
    // an overlap.
    const DesktopRect crop{left, top,
                           at(chosen.logical.left - logical.left + chosen.logical.width) - left,
                           at(chosen.logical.top - logical.top + chosen.logical.height) - top};
    if (!inside(crop, pictureWidth, pictureHeight)) return std::nullopt;
    return crop;
}

// Examples: 2561x1440 for 2560x1440 or 3840x2160 for 1920x1080 give true; 1280x720 for 2560x1440
// gives false.
bool portalPartToDeviceSize(int partWidth, int partHeight, int deviceWidth, int deviceHeight) {
    // An identical size needs no scaling.
    if (partWidth == deviceWidth && partHeight == deviceHeight) return false;
    return partWidth >= deviceWidth - 1 && partHeight >= deviceHeight - 1;
}

}  // namespace tessarin
