#pragma once

#include <string_view>

namespace tessarin {

// Which back-end captures a Linux session's screen.
enum class SessionCapture {
    X11,
    Wayland,
    // A Wayland session whose windows go through X11 (XWayland, chosen on GNOME where it keeps
    // the tool bar's place and keeps it above): XWayland's root window holds no desktop
    // picture, so the desktop portal takes it.
    XWaylandPortal,
};

// waylandDisplay: $WAYLAND_DISPLAY (empty when unset); uiPlatform: the windowing platform our
// windows use (Qt's platform name), empty when there are no windows.
SessionCapture chooseSessionCapture(std::string_view waylandDisplay, std::string_view uiPlatform);

}  // namespace tessarin
