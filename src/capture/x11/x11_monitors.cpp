/*
 * Asks RandR for the root window's active monitors and returns their rectangles, primary first;
 * when RandR is missing, older than 1.5 or reports no monitor, the one result is the default
 * screen's full size at 0, 0.
 */
#include "capture/x11/x11_monitors.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <memory>

namespace tessarin {
namespace {

struct MonitorsDeleter {
    void operator()(XRRMonitorInfo* monitors) const { XRRFreeMonitors(monitors); }
};

DesktopRect wholeScreen(Display* display) {
    const int screen = DefaultScreen(display);
    return {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

}  // namespace

std::vector<DesktopRect> listX11Monitors(Display* display) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // XRRGetMonitors needs RandR 1.5, so a server reporting 1.4 (major 1, minor 4) takes the
    // fallback.
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 5))
        return {wholeScreen(display)};

    int count = 0;
    std::unique_ptr<XRRMonitorInfo, MonitorsDeleter> monitors(
        XRRGetMonitors(display, DefaultRootWindow(display), True, &count));
    if (!monitors || count <= 0) return {wholeScreen(display)};

    std::vector<XRRMonitorInfo> ordered(monitors.get(), monitors.get() + count);
    // Stable, so the others keep RandR's order: A, B (primary), C becomes B, A, C.
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const XRRMonitorInfo& m) { return m.primary != 0; });
    std::vector<DesktopRect> rects;
    rects.reserve(ordered.size());
    for (const auto& m : ordered) rects.push_back({m.x, m.y, m.width, m.height});
    return rects;
}

}  // namespace tessarin
