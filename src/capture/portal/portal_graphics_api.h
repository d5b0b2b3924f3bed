#pragma once

#include <memory>
#include <vector>

#include "capture/desktop_rect.h"
#include "capture/graphics_api.h"
#include "capture/portal/portal_crop.h"

class QDBusConnection;

namespace tessarin {

// The desktop portal back-end (GNOME, KDE: compositors without the wlroots screen copy): a
// capture object asks org.freedesktop.portal.Screenshot once for a picture of the desktop and
// keeps the chosen monitor's part, at the monitor's device size. Under KDE Plasma it asks
// KWin's own screenshot interface for the chosen output first (monitors named as the
// compositor names its outputs); KWin gives it to an installed program whose desktop entry
// lists the interface, and the portal serves every other copy. The answer arrives through
// the event loop, after the desktop has asked the user if it does: until then grabs report no
// new frame and progress() says AwaitingDesktop. `monitors` is the display list as the window
// toolkit gives it. `interactive`: the desktop's own screenshot dialog (used when the desktop
// refuses the plain request); a picture that is not the whole desktop is then kept whole.
std::unique_ptr<GraphicsApi> makePortalGraphicsApi(const QDBusConnection& bus,
                                                   std::vector<PortalMonitor> monitors,
                                                   bool interactive = false);

}  // namespace tessarin
