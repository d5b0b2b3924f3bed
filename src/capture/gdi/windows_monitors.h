#pragma once

#include <vector>

#include "capture/desktop_rect.h"
#include "capture/monitor_choice.h"

namespace tessarin {

// What Windows says of the display whose top-left is displayRect's (the window layer gives the
// top-left exactly, in device pixels): the monitor there and its rectangle in device pixels.
// When no monitor is there, the window layer's own rectangle and no handle.
DisplayIdentity windowsDisplayIdentity(int index, const DesktopRect& displayRect);

// The monitors with their handles and rectangles, as the display list orders them: the primary
// first, numbered in that order.
std::vector<OutputEntry> listWindowsMonitors();

}  // namespace tessarin
