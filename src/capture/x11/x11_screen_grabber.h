#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

#include "capture/cpu/screen_grabber.h"
#include "capture/desktop_rect.h"
#include "capture/x11/x11_damage_watch.h"
#include "capture/x11/x11_grab_parts.h"
#include "capture/x11/x11_graphics_api.h"

namespace tessarin {

// Reads one monitor's rectangle of the root window by the best method the server offers (see
// X11GrabMethod). "Changed" comes from damage reports; without DAMAGE every grab counts as
// changed.
class X11ScreenGrabber : public ScreenGrabber {
  public:
    // Fails (unsupported) unless the screen's pixels are 32-bit words with B, G, R bytes.
    // Uses the grab resources in `parts` (made for `monitor` by an earlier grabber) or makes
    // its own, and gives them back to `home` at its end; `home` outlives the grabber.
    static GraphicsResult create(Display* display, const DesktopRect& monitor, X11GrabMethod method,
                                 X11GrabParts parts, X11GrabParts* home,
                                 std::unique_ptr<ScreenGrabber>& grabber);
    ~X11ScreenGrabber() override;
    X11ScreenGrabber(const X11ScreenGrabber&) = delete;
    X11ScreenGrabber& operator=(const X11ScreenGrabber&) = delete;

    GraphicsResult grab(bool& changed) override;
    GrabbedImage image() const override { return image_; }

  private:
    struct ImageDeleter {
        void operator()(XImage* image) const { XDestroyImage(image); }
    };

    X11ScreenGrabber(Display* display, X11GrabParts parts, X11GrabParts* home)
        : display_(display), monitor_(parts.area), parts_(std::move(parts)), home_(home) {}
    bool read();

    Display* display_;
    DesktopRect monitor_;
    bool first_ = true;
    std::unique_ptr<X11DamageWatch> damage_;
    X11GrabParts parts_;  // the RENDER grab, or else the shared-memory image
    X11GrabParts* home_;
    std::unique_ptr<XImage, ImageDeleter> plain_;  // the last XGetImage picture
    GrabbedImage image_;
};

}  // namespace tessarin
