#pragma once

#include <optional>
#include <string>
#include <vector>

#include "capture/desktop_rect.h"

namespace tessarin {

// A monitor as the window toolkit describes it: its rectangle in the desktop's logical
// coordinates, its size in device pixels, and its output's name as the compositor gives it.
struct PortalMonitor {
    DesktopRect logical;
    int deviceWidth = 0;
    int deviceHeight = 0;
    std::string name;
};

// The desktop portal's screenshot covers every monitor, drawn one of two ways:
// - in logical layout (GNOME with fractional scaling, KDE), the desktop's logical extent at one
//   scale for all monitors (the largest), so a monitor at a smaller scale is drawn enlarged;
// - in physical layout (GNOME's default), each monitor at its own pixels, placed at its
//   logical top-left, which is then in device pixels too.
// Returns the chosen monitor's rectangle in the picture, from whichever layout fits the
// picture's size, or nothing when neither does. The rectangle's size is the monitor's device
// size unless the picture drew it at another scale.
std::optional<DesktopRect> portalCrop(int pictureWidth, int pictureHeight,
                                      const std::vector<PortalMonitor>& monitors,
                                      const PortalMonitor& chosen);

// Whether a monitor's part of the picture, cut as portalCrop says, is brought to the monitor's
// device size: where the picture drew it larger on either side (a monitor at a smaller scale
// than another), and where a fractional scale left a side a rounding pixel off. Never where
// it is smaller as a whole (GNOME's physical layout as Qt 6.4 describes it gives a scaled
// monitor twice its real device size).
bool portalPartToDeviceSize(int partWidth, int partHeight, int deviceWidth, int deviceHeight);

}  // namespace tessarin
