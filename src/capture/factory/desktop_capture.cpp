/*
 * Builds a capture object from Qt's platform name and $WAYLAND_DISPLAY: the capture factory's
 * back-end where it works, else the desktop portal, given a list of Qt's screens. A warm-up in a
 * Wayland session gets an object with no graphics API, so nothing is asked of the desktop.
 */
#include "capture/factory/desktop_capture.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QScreen>
#include <vector>

#include "capture/factory/session_capture.h"
#include "capture/monitor_choice.h"
#include "capture/portal/portal_graphics_api.h"

namespace tessarin {

std::unique_ptr<DesktopDuplication> createDesktopCapture(int monitor,
                                                         const DesktopRect& displayRect,
                                                         CaptureUse use) {
    const std::string platform = QGuiApplication::platformName().toStdString();
    const std::string waylandDisplay = qgetenv("WAYLAND_DISPLAY").toStdString();
    // A Wayland session, whether the windows go to the compositor or through XWayland.
    const bool wayland = chooseSessionCapture(waylandDisplay, platform) != SessionCapture::X11;
    if (use == CaptureUse::WarmUp && wayland)
        return std::make_unique<DesktopDuplication>(nullptr, monitor, displayRect);
    // A plain capture tries the factory first and leaves it only in a Wayland session where it was
    // not created; on X11 the factory's object is returned even when creation failed. Interactive
    // goes straight to the portal.
    if (use != CaptureUse::Interactive) {
        auto capture = DesktopDuplication::createForMonitor(monitor, displayRect, platform);
        if (capture->isCreated() || !wayland) return capture;
    }

    std::vector<PortalMonitor> monitors;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const DesktopRect device = deviceRectOfScreen(g.left(), g.top(), g.width(), g.height(),
                                                      screen->devicePixelRatio());
        // Qt's name of a Wayland output is the compositor's own (xdg-output), as KWin names
        // the outputs it takes screenshots of.
        monitors.push_back({{g.left(), g.top(), g.width(), g.height()},
                            device.width,
                            device.height,
                            screen->name().toStdString()});
    }
    // The last flag tells the portal whether to open the interactive dialog.
    return std::make_unique<DesktopDuplication>(
        makePortalGraphicsApi(QDBusConnection::sessionBus(), std::move(monitors),
                              use == CaptureUse::Interactive),
        monitor, displayRect);
}

}  // namespace tessarin
