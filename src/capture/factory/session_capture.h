#pragma once

#include <string_view>

namespace tessarin {

// Which back-end captures a Linux session's screen.
enum class SessionCapture {
    X11,
    Wayland,
    // A Wayland session whose windows go through X11 (XWayland): XWayland's root window holds
    // no desktop picture, and our windows' positions are not the compositor's, so nothing can
    // be captured until the program runs on Qt's Wayland platform.
    NeedsWaylandPlatform,
};

// waylandDisplay: $WAYLAND_DISPLAY (empty when unset); uiPlatform: the windowing platform our
// windows use (Qt's platform name), empty when there are no windows.
SessionCapture chooseSessionCapture(std::string_view waylandDisplay, std::string_view uiPlatform);

}  // namespace tessarin
