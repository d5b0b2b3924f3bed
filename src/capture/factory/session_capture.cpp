/*
 * Picks the Linux back-end: no $WAYLAND_DISPLAY means X11; Qt on Wayland or no windows means
 * Wayland; otherwise the portal.
 */
#include "capture/factory/session_capture.h"

namespace tessarin {

SessionCapture chooseSessionCapture(std::string_view waylandDisplay, std::string_view uiPlatform) {
    if (waylandDisplay.empty()) return SessionCapture::X11;
    if (uiPlatform.empty() || uiPlatform.starts_with("wayland")) return SessionCapture::Wayland;
    return SessionCapture::XWaylandPortal;
}

}  // namespace tessarin
