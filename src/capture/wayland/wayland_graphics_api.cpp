#include "capture/wayland/wayland_graphics_api.h"

#include <vector>

#include "capture/cpu/cpu_graphics_api.h"
#include "capture/monitor_choice.h"
#include "capture/wayland/wayland_connection.h"
#include "capture/wayland/wayland_screen_grabber.h"

namespace tessarin {
namespace {

class WaylandGraphicsApi : public CpuGraphicsApi {
  protected:
    GraphicsResult openDisplay() override {
        if (!connection_) connection_ = WaylandConnection::connect();
        if (!connection_) return kGraphicsNotFound;
        return connection_->screencopy() && connection_->shm() ? kGraphicsOk : kGraphicsUnsupported;
    }

    GraphicsResult findMonitor(int index, const DesktopRect& displayRect,
                               DesktopRect& monitor) override {
        if (!connection_) return kGraphicsInvalidCall;
        std::vector<DesktopRect> rects;
        for (const auto& o : connection_->outputs()) rects.push_back(waylandMonitorRect(o->info));
        const auto chosen = chooseMonitor(rects, index, displayRect);
        if (!chosen) return kGraphicsNotFound;
        monitor = *chosen;
        return kGraphicsOk;
    }

    GraphicsResult createGrabber(const DesktopRect& monitor,
                                 std::unique_ptr<ScreenGrabber>& grabber) override {
        if (!connection_) return kGraphicsInvalidCall;
        for (const auto& o : connection_->outputs()) {
            if (waylandMonitorRect(o->info) == monitor) {
                grabber = std::make_unique<WaylandScreenGrabber>(*connection_, o->output);
                return kGraphicsOk;
            }
        }
        return kGraphicsNotFound;
    }

  private:
    // Outlives every grabber (they are released before the API goes).
    std::unique_ptr<WaylandConnection> connection_;
};

}  // namespace

std::unique_ptr<GraphicsApi> makeWaylandGraphicsApi() {
    return std::make_unique<WaylandGraphicsApi>();
}

}  // namespace tessarin
