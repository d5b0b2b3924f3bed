#include "capture/x11/x11_graphics_api.h"

#include "capture/cpu/cpu_graphics_api.h"
#include "capture/monitor_choice.h"
#include "capture/x11/x11_display.h"
#include "capture/x11/x11_grab_cache.h"
#include "capture/x11/x11_monitors.h"
#include "capture/x11/x11_screen_grabber.h"

namespace tessarin {
namespace {

class X11GraphicsApi : public CpuGraphicsApi {
  public:
    explicit X11GraphicsApi(X11GrabMethod method) : method_(method) {}
    ~X11GraphicsApi() override {
        // Every grabber is gone by now and gave back its resources unless it failed.
        if (!display_ || !returned_ || returned_->failed) return;
        auto kit = std::make_unique<X11GrabKit>();
        kit->method = method_;
        kit->parts = std::move(*returned_);
        kit->display = std::move(display_);
        X11GrabCache::park(std::move(kit));
    }

  protected:
    GraphicsResult openDisplay() override {
        if (!display_) {
            // The last object's connection and buffers when it used the same display.
            spare_ = X11GrabCache::take(XDisplayName(nullptr));
            if (spare_)
                display_ = std::move(spare_->display);
            else
                display_.reset(XOpenDisplay(nullptr));
            returned_ = std::make_unique<X11GrabParts>();
        }
        return display_ ? kGraphicsOk : kGraphicsNotFound;
    }

    GraphicsResult findMonitor(int index, const DesktopRect& displayRect,
                               DesktopRect& monitor) override {
        if (!display_) return kGraphicsInvalidCall;
        const auto chosen = chooseMonitor(listX11Monitors(display_.get()), index, displayRect);
        if (!chosen) return kGraphicsNotFound;
        monitor = *chosen;
        return kGraphicsOk;
    }

    GraphicsResult createGrabber(const DesktopRect& monitor,
                                 std::unique_ptr<ScreenGrabber>& grabber) override {
        if (!display_) return kGraphicsInvalidCall;
        X11GrabParts parts;
        if (spare_ && spare_->method == method_ && spare_->parts.area == monitor) {
            parts = std::move(spare_->parts);
            if (parts.render || parts.shm) X11GrabCache::countReuse();
        }
        parts.area = monitor;
        spare_.reset();  // parked resources for another monitor go now
        return X11ScreenGrabber::create(display_.get(), monitor, method_, std::move(parts),
                                        returned_.get(), grabber);
    }

  private:
    X11GrabMethod method_;
    // Outlives every reference handed out (they are released before the API goes), and the
    // grab resources below, which are freed on it.
    X11DisplayPtr display_;
    std::unique_ptr<X11GrabKit> spare_;       // taken from the cache, until the grabber is made
    std::unique_ptr<X11GrabParts> returned_;  // what the grabbers give back at their end
};

}  // namespace

std::unique_ptr<GraphicsApi> makeX11GraphicsApi(X11GrabMethod method) {
    return std::make_unique<X11GraphicsApi>(method);
}

}  // namespace tessarin
