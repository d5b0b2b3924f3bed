// Platforms without the desktop portal: the capture factory's back-end alone.
#include "capture/portal/desktop_capture.h"

#include <QGuiApplication>

namespace tessarin {

std::unique_ptr<TFMXDesktopDuplication> createDesktopCapture(int monitor,
                                                             const DesktopRect& displayRect,
                                                             CaptureUse /*use*/) {
    return TFMXDesktopDuplication::CreateParamMonitor(
        monitor, displayRect, QGuiApplication::platformName().toStdString());
}

}  // namespace tessarin
