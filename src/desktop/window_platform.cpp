/*
 * Picks Qt's platform list from the session: xcb alone only for unscaled GNOME with XWayland.
 */
#include "desktop/window_platform.h"

namespace tessarin {

std::optional<std::string> windowPlatform(const SessionFacts& facts) {
    if (!facts.wayland) return std::nullopt;
    if (facts.gnome && facts.xwayland && !facts.scaledFramebuffers) return "xcb";
    return "wayland;xcb";
}

}  // namespace tessarin
