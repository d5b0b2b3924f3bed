#include "capture/gdi/gdi_graphics_api.h"

#include <windows.h>

#include <vector>

#include "capture/cpu/cpu_graphics_api.h"
#include "capture/cpu/monitor_choice.h"
#include "capture/gdi/gdi_screen_grabber.h"

namespace tessarin {
namespace {

struct MonitorList {
    std::vector<DesktopRect> primary;
    std::vector<DesktopRect> others;
};

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto& list = *reinterpret_cast<MonitorList*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    const RECT& r = info.rcMonitor;
    const DesktopRect rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
    ((info.dwFlags & MONITORINFOF_PRIMARY) ? list.primary : list.others).push_back(rect);
    return TRUE;
}

// The monitors as the display list orders them: the primary first.
std::vector<DesktopRect> listMonitors() {
    MonitorList list;
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&list));
    list.primary.insert(list.primary.end(), list.others.begin(), list.others.end());
    return list.primary;
}

class GdiGraphicsApi : public CpuGraphicsApi {
  protected:
    GraphicsResult openDisplay() override { return kGraphicsOk; }

    GraphicsResult findMonitor(int index, const DesktopRect& displayRect,
                               DesktopRect& monitor) override {
        const auto chosen = chooseMonitor(listMonitors(), index, displayRect);
        if (!chosen) return kGraphicsNotFound;
        monitor = *chosen;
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
