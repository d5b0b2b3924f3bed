// The one place that knows every capture back-end and picks the platform's.
#include <cstdlib>

#include "capture/desktop_duplication.h"
#include "capture/factory/session_capture.h"
#include "capture/graphics_api.h"

#ifdef _WIN32
#include "capture/dxgi/dxgi_graphics_api.h"
#include "capture/gdi/gdi_graphics_api.h"
#else
#include "capture/x11/x11_graphics_api.h"
#ifdef TESSARIN_WAYLAND_CAPTURE
#include "capture/wayland/wayland_graphics_api.h"
#endif
#endif

namespace tessarin {

std::unique_ptr<DesktopDuplication> DesktopDuplication::createForMonitor(
    int monitorIndex, const DesktopRect& displayRect, std::string_view uiPlatform) {
#ifdef _WIN32
    (void)uiPlatform;
    auto capture =
        std::make_unique<DesktopDuplication>(makeDxgiGraphicsApi(), monitorIndex, displayRect);
    if (capture->isCreated()) return capture;
    // Desktop duplication is refused on some systems (DXGI_ERROR_UNSUPPORTED on hybrid-graphics
    // laptops, E_NOTIMPL under wine); GDI can read any display, only more slowly.
    capture.reset();
    return std::make_unique<DesktopDuplication>(makeGdiGraphicsApi(), monitorIndex, displayRect);
#else
    const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    switch (chooseSessionCapture(waylandDisplay ? waylandDisplay : "", uiPlatform)) {
        case SessionCapture::X11:
            break;
        case SessionCapture::Wayland:
#ifdef TESSARIN_WAYLAND_CAPTURE
            return std::make_unique<DesktopDuplication>(makeWaylandGraphicsApi(), monitorIndex,
                                                        displayRect);
#else
            return std::make_unique<DesktopDuplication>(nullptr, monitorIndex, displayRect);
#endif
        case SessionCapture::XWaylandPortal:  // the portal, made by createDesktopCapture
            return std::make_unique<DesktopDuplication>(nullptr, monitorIndex, displayRect);
    }
    return std::make_unique<DesktopDuplication>(makeX11GraphicsApi(), monitorIndex, displayRect);
#endif
}

}  // namespace tessarin
