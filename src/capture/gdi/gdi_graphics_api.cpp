#include "capture/gdi/gdi_graphics_api.h"

#include "capture/cpu/cpu_graphics_api.h"
#include "capture/gdi/gdi_screen_grabber.h"
#include "capture/gdi/windows_monitors.h"
#include "capture/monitor_choice.h"

namespace tessarin {
namespace {

class GdiGraphicsApi : public CpuGraphicsApi {
  protected:
    GraphicsResult openDisplay() override { return kGraphicsOk; }

    // The monitor Windows shows at the display's top-left, with the rectangle Windows gives it:
    // the window layer's own size can be a pixel off at fractional scales.
    GraphicsResult findMonitor(int index, const DesktopRect& displayRect,
                               DesktopRect& monitor) override {
        const std::vector<OutputEntry> monitors = listWindowsMonitors();
        const auto chosen = chooseOutput(monitors, windowsDisplayIdentity(index, displayRect));
        if (!chosen) return kGraphicsNotFound;
        monitor = monitors[*chosen].rect;
        return kGraphicsOk;
    }

    GraphicsResult createGrabber(const DesktopRect& monitor,
                                 std::unique_ptr<ScreenGrabber>& grabber) override {
        return GdiScreenGrabber::create(monitor, grabber);
    }
};

}  // namespace

std::unique_ptr<GraphicsApi> makeGdiGraphicsApi() {
    return std::make_unique<GdiGraphicsApi>();
}

}  // namespace tessarin
