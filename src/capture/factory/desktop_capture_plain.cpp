// Platforms without the desktop portal: the capture factory's back-end alone.
#include "capture/factory/desktop_capture.h"

#include <QGuiApplication>

namespace tessarin {

std::unique_ptr<DesktopDuplication> createDesktopCapture(int monitor,
                                                         const DesktopRect& displayRect,
                                                         CaptureUse /*use*/) {
    return DesktopDuplication::createForMonitor(monitor, displayRect,
                                                QGuiApplication::platformName().toStdString());
}

}  // namespace tessarin
