#include "capture/x11/x11_graphics_api.h"

#include "capture/cpu/cpu_graphics_api.h"
#include "capture/cpu/monitor_choice.h"
#include "capture/x11/x11_display.h"
#include "capture/x11/x11_monitors.h"
#include "capture/x11/x11_screen_grabber.h"

namespace tessarin {
namespace {

class X11GraphicsApi : public CpuGraphicsApi {
  public:
    explicit X11GraphicsApi(X11GrabMethod method) : method_(method) {}

  protected:
    GraphicsResult openDisplay() override {
        if (!display_) display_.reset(XOpenDisplay(nullptr));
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
        return X11ScreenGrabber::create(display_.get(), monitor, method_, grabber);
    }

  private:
    X11GrabMethod method_;
    // Outlives every reference handed out (they are released before the API goes).
    X11DisplayPtr display_;
};

}  // namespace

std::unique_ptr<GraphicsApi> makeX11GraphicsApi(X11GrabMethod method) {
    return std::make_unique<X11GraphicsApi>(method);
}

}  // namespace tessarin
