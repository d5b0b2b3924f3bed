#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "capture/desktop_rect.h"

namespace tessarin {

// The screen's RandR monitors in the order the display list shows them: the primary first,
// the others in RandR's order. Without RandR 1.5 the whole screen is the one monitor.
std::vector<DesktopRect> listX11Monitors(Display* display);

}  // namespace tessarin
