#pragma once

#include <memory>
#include <vector>

#include "capture/desktop_rect.h"
#include "capture/graphics_api.h"

class QDBusConnection;

namespace tessarin {

// The desktop portal back-end (GNOME, KDE: compositors without the wlroots screen copy): each
// grab asks org.freedesktop.portal.Screenshot for a picture of the desktop, without a dialog of
// its own, and keeps the chosen monitor's part. The answer arrives through the event loop, so
// grabs report "no new frame" until it is there. `monitors` is the display list as the capture
// class gets its rectangles (logical top-left, device-pixel size).
std::unique_ptr<GraphicsApi> makePortalGraphicsApi(const QDBusConnection& bus,
                                                   std::vector<DesktopRect> monitors);

}  // namespace tessarin
