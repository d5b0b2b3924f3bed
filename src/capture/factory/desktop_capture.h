#pragma once

#include <memory>

#include "capture/desktop_duplication.h"

namespace tessarin {

// What a capture object is made for. A warm-up frame is taken unasked while the tool bar is
// idle, so it never goes through a service that may ask the user or leave a file behind.
// Interactive: the user asked for the desktop's own screenshot dialog (where the desktop
// refused the plain request).
enum class CaptureUse { Capture, WarmUp, Interactive };

// The capture object for the program's windows: the back-end that the capture factory picks
// for the platform and session; in a Wayland session whose compositor has no screen copy
// (GNOME, KDE), KWin's screenshot of the output where KWin authorises the program, else the
// desktop portal's screenshot. No warm-up in a Wayland session: with screen copy (sway) the
// first capture makes the compositor's connection that later ones keep, and a warm-up frame would
// keep nothing more; on GNOME and KDE every capture is a request to the desktop.
std::unique_ptr<DesktopDuplication> createDesktopCapture(int monitor,
                                                         const DesktopRect& displayRect,
                                                         CaptureUse use = CaptureUse::Capture);

}  // namespace tessarin
