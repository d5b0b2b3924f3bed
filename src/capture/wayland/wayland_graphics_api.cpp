#include "capture/wayland/wayland_graphics_api.h"

#include <vector>

#include "capture/cpu/cpu_graphics_api.h"
#include "capture/monitor_choice.h"
#include "capture/wayland/wayland_connection.h"
#include "capture/wayland/wayland_screen_grabber.h"

namespace tessarin {
namespace {

// What the compositor offers does not change while the program runs. The first capture asks
// (a round trip, two with screen copy) and the connection is kept for every later capture; a
// compositor without screen copy (GNOME, KDE) is not asked again. Used on the program's thread
// only, like every capture object.
struct Compositor {
    bool answered = false;                          // its globals were listed once
    std::shared_ptr<WaylandConnection> connection;  // kept where it has screen copy
};

Compositor& compositor() {
    static Compositor c;
    return c;
}

class WaylandGraphicsApi : public CpuGraphicsApi {
  protected:
    GraphicsResult openDisplay() override {
        if (connection_) return kGraphicsOk;
        Compositor& c = compositor();
        if (!c.answered) {
            // No compositor, or one that did not answer: asked again on the next capture.
            std::unique_ptr<WaylandConnection> made = WaylandConnection::connect();
            if (!made) return kGraphicsNotFound;
            c.answered = true;
            if (made->screencopy() && made->shm()) c.connection = std::move(made);
        }
        if (!c.connection) return kGraphicsUnsupported;
        if (!c.connection->refresh()) {
            c = {};  // lost (the compositor restarted): the next capture connects anew
            return kGraphicsNotFound;
        }
        connection_ = c.connection;
        return kGraphicsOk;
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
    std::shared_ptr<WaylandConnection> connection_;
};

}  // namespace

std::unique_ptr<GraphicsApi> makeWaylandGraphicsApi() {
    return std::make_unique<WaylandGraphicsApi>();
}

}  // namespace tessarin
