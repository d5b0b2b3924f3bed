#include "capture/portal/portal_crop.h"

#include <algorithm>
#include <cmath>

namespace tessarin {

std::optional<DesktopRect> portalCrop(int pictureWidth, int pictureHeight,
                                      const std::vector<DesktopRect>& monitors,
                                      const DesktopRect& chosen) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || chosen.width <= 0 || chosen.height <= 0)
        return std::nullopt;
    // One monitor, or a picture of just this monitor: all of it.
    if (pictureWidth == chosen.width && pictureHeight == chosen.height)
        return DesktopRect{0, 0, chosen.width, chosen.height};
    if (monitors.empty()) return std::nullopt;
    // The desktop's logical extent. A monitor's logical width is its device width over its
    // scale, which we do not know here; the picture's own scale is found from the left edges
    // and the rightmost monitor, taking the rightmost monitor at the picture's scale.
    std::int32_t left = monitors.front().left, top = monitors.front().top;
    for (const DesktopRect& m : monitors) {
        left = std::min(left, m.left);
        top = std::min(top, m.top);
    }
    // Pixels per logical unit: the picture spans from `left` to the rightmost monitor's end.
    const DesktopRect& rightmost = *std::max_element(
        monitors.begin(), monitors.end(), [](const DesktopRect& a, const DesktopRect& b) {
            return a.left + a.width < b.left + b.width;
        });
    const double logicalToRightmost = double(rightmost.left - left);
    const double k = logicalToRightmost > 0
                         ? double(pictureWidth - rightmost.width) / logicalToRightmost
                         : double(pictureWidth) / double(rightmost.width);
    if (!(k > 0)) return std::nullopt;
    const DesktopRect crop{int(std::lround((chosen.left - left) * k)),
                           int(std::lround((chosen.top - top) * k)), chosen.width, chosen.height};
    if (crop.left < 0 || crop.top < 0 || crop.left + crop.width > pictureWidth ||
        crop.top + crop.height > pictureHeight)
        return std::nullopt;
    return crop;
}

}  // namespace tessarin
