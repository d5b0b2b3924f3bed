#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

#include "capture/cpu/screen_grabber.h"
#include "capture/desktop_rect.h"
#include "capture/x11/x11_damage_watch.h"
#include "capture/x11/x11_graphics_api.h"
#include "capture/x11/x11_render_grab.h"
#include "capture/x11/x11_shm_image.h"

namespace tessarin {

// Reads one monitor's rectangle of the root window by the best method the server offers (see
// X11GrabMethod). "Changed" comes from damage reports; without DAMAGE every grab counts as
// changed.
class X11ScreenGrabber : public ScreenGrabber {
  public:
    // Fails (unsupported) unless the screen's pixels are 32-bit words with B, G, R bytes.
    static GraphicsResult create(Display* display, const DesktopRect& monitor, X11GrabMethod method,
                                 std::unique_ptr<ScreenGrabber>& grabber);

    GraphicsResult grab(bool& changed) override;
    GrabbedImage image() const override { return image_; }

  private:
    struct ImageDeleter {
        void operator()(XImage* image) const { XDestroyImage(image); }
    };

    X11ScreenGrabber(Display* display, const DesktopRect& monitor)
        : display_(display), monitor_(monitor) {}
    bool read();

    Display* display_;
    DesktopRect monitor_;
    bool first_ = true;
    std::unique_ptr<X11DamageWatch> damage_;
    std::unique_ptr<X11RenderGrab> render_;
    std::unique_ptr<X11ShmImage> shm_;
    std::unique_ptr<XImage, ImageDeleter> plain_;  // the last XGetImage picture
    GrabbedImage image_;
};

}  // namespace tessarin
