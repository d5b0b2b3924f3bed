#include "capture/portal/desktop_capture.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <vector>

#include "capture/factory/session_capture.h"
#include "capture/portal/portal_graphics_api.h"

namespace tessarin {

std::unique_ptr<TFMXDesktopDuplication> createDesktopCapture(int monitor,
                                                             const DesktopRect& displayRect) {
    const std::string platform = QGuiApplication::platformName().toStdString();
    auto capture = TFMXDesktopDuplication::CreateParamMonitor(monitor, displayRect, platform);
    if (capture->isCreated()) return capture;
    const std::string waylandDisplay = qgetenv("WAYLAND_DISPLAY").toStdString();
    if (chooseSessionCapture(waylandDisplay, platform) != SessionCapture::Wayland) return capture;

    std::vector<DesktopRect> monitors;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const double dpr = screen->devicePixelRatio();
        monitors.push_back({g.left(), g.top(), int(std::lround(g.width() * dpr)),
                            int(std::lround(g.height() * dpr))});
    }
    capture.reset();
    return std::make_unique<TFMXDesktopDuplication>(
        makePortalGraphicsApi(QDBusConnection::sessionBus(), std::move(monitors)), monitor,
        displayRect);
}

}  // namespace tessarin
