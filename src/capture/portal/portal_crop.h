#pragma once

#include <optional>
#include <vector>

#include "capture/desktop_rect.h"

namespace tessarin {

// The desktop portal's screenshot covers every monitor. Monitors come as the capture class
// gets them (logical top-left, size in device pixels); the picture's pixels per logical unit
// follow from its width over the desktop's logical width. Returns the chosen monitor's part of
// the picture, or nothing when the picture does not hold it.
std::optional<DesktopRect> portalCrop(int pictureWidth, int pictureHeight,
                                      const std::vector<DesktopRect>& monitors,
                                      const DesktopRect& chosen);

}  // namespace tessarin
