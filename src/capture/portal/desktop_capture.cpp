/*
 * Builds the capture object from the factory's back-end for the platform. When that back-end fails
 * outside a warm-up in a Wayland session, it is replaced by a duplication that runs on the desktop
 * portal, given the device-pixel rectangle of every screen.
 */
#include "capture/portal/desktop_capture.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QScreen>
#include <vector>

#include "capture/factory/session_capture.h"
#include "capture/monitor_choice.h"
#include "capture/portal/portal_graphics_api.h"

namespace tessarin {

std::unique_ptr<TFMXDesktopDuplication> createDesktopCapture(int monitor,
                                                             const DesktopRect& displayRect,
                                                             CaptureUse use) {
    const std::string platform = QGuiApplication::platformName().toStdString();
    auto capture = TFMXDesktopDuplication::CreateParamMonitor(monitor, displayRect, platform);
    // A created back-end is kept; for a warm-up a failed one is returned as it is, with no portal
    // fallback.
    if (capture->isCreated() || use == CaptureUse::WarmUp) return capture;
    const std::string waylandDisplay = qgetenv("WAYLAND_DISPLAY").toStdString();
    // Outside a Wayland session, as judged from WAYLAND_DISPLAY and the platform name, the failed
    // back-end is returned.
    if (chooseSessionCapture(waylandDisplay, platform) != SessionCapture::Wayland) return capture;

    std::vector<DesktopRect> monitors;
    // The rectangles follow the order of QGuiApplication::screens().
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        monitors.push_back(deviceRectOfScreen(g.left(), g.top(), g.width(), g.height(),
                                              screen->devicePixelRatio()));
    }
    // The failed back-end is released before the portal one is made.
    capture.reset();
    return std::make_unique<TFMXDesktopDuplication>(
        makePortalGraphicsApi(QDBusConnection::sessionBus(), std::move(monitors)), monitor,
        displayRect);
}

}  // namespace tessarin
