#pragma once

#include <memory>

#include "capture/desktop_duplication.h"

namespace tessarin {

// The capture object for the program's windows: the back-end that the capture factory picks
// for the platform and session; in a Wayland session whose compositor has no screen copy
// (GNOME, KDE), the desktop portal's screenshot instead.
std::unique_ptr<TFMXDesktopDuplication> createDesktopCapture(int monitor,
                                                             const DesktopRect& displayRect);

}  // namespace tessarin
