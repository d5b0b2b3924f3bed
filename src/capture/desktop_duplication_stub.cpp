/*
 * Gives a capture that never works: it is built over no back-end, reports not created, takes no
 * frame and has no bitmap.
 */
#include "capture/desktop_duplication.h"

// Placeholder until the capture back-ends land.
namespace tessarin {
class GraphicsApi {};
// Always returns an object, never nullptr.
std::unique_ptr<TFMXDesktopDuplication> TFMXDesktopDuplication::CreateParamMonitor(
    int AMonitorNum, const DesktopRect& displayRect) {
    return std::make_unique<TFMXDesktopDuplication>(nullptr, AMonitorNum, displayRect);
}
TFMXDesktopDuplication::TFMXDesktopDuplication(std::unique_ptr<GraphicsApi>, int, const DesktopRect&) {}
TFMXDesktopDuplication::~TFMXDesktopDuplication() = default;
bool TFMXDesktopDuplication::isCreated() const { return false; }
bool TFMXDesktopDuplication::FrameGet() { return false; }
const tessarin::Bitmap* TFMXDesktopDuplication::Bitmap() const { return nullptr; }
}  // namespace tessarin
