#include "capture/x11/x11_screen_grabber.h"

#include "capture/x11/x11_error_trap.h"

namespace tessarin {
namespace {

// Our copy reads B, G, R bytes from 32-bit little-endian words: the usual depth 24 and 32
// TrueColor layout of a local server.
bool isBgrx(const XImage& image) {
    return image.bits_per_pixel == 32 && image.byte_order == LSBFirst &&
           image.red_mask == 0xFF0000 && image.green_mask == 0xFF00 && image.blue_mask == 0xFF;
}

GrabbedImage viewOf(const XImage& image) {
    GrabbedImage view;
    view.data = reinterpret_cast<const std::uint8_t*>(image.data);
    view.rowPitch = static_cast<std::uint32_t>(image.bytes_per_line);
    view.width = image.width;
    view.height = image.height;
    return view;
}

}  // namespace

GraphicsResult X11ScreenGrabber::create(Display* display, const DesktopRect& monitor,
                                        X11GrabMethod method,
                                        std::unique_ptr<ScreenGrabber>& grabber) {
    if (monitor.width <= 0 || monitor.height <= 0) return kGraphicsNotFound;
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);

    // Only the layout is looked at: an image with no pixels costs no memory.
    XImage* probe = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 1, 1, 32, 0);
    if (!probe) return kGraphicsUnsupported;
    const bool bgrx = isBgrx(*probe);
    XDestroyImage(probe);
    if (!bgrx) return kGraphicsUnsupported;

    std::unique_ptr<X11ScreenGrabber> self(new X11ScreenGrabber(display, monitor));
    self->damage_ = X11DamageWatch::create(display, monitor);
    if (method == X11GrabMethod::Best) self->render_ = X11RenderGrab::create(display, monitor);
    if (!self->render_ && method != X11GrabMethod::GetImage) {
        self->shm_ = X11ShmImage::create(display, visual, depth, monitor.width, monitor.height);
        if (self->shm_ && !isBgrx(self->shm_->image())) return kGraphicsUnsupported;
    }
    grabber = std::move(self);
    return kGraphicsOk;
}

GraphicsResult X11ScreenGrabber::grab(bool& changed) {
    // Take the damage before reading, so that drawing during the read shows next time.
    const bool damaged = damage_ ? damage_->takeChanged() : true;
    changed = first_ || damaged;
    if (!changed) return kGraphicsOk;
    if (!read()) return kGraphicsAccessLost;
    first_ = false;
    return kGraphicsOk;
}

bool X11ScreenGrabber::read() {
    image_ = {};  // lets go of the last picture, so its buffer can be reused if nobody holds it
    if (render_) return render_->grab(image_);
    const Window root = DefaultRootWindow(display_);
    if (shm_) {
        if (!shm_->get(root, monitor_.left, monitor_.top)) return false;
        image_ = viewOf(shm_->image());
        return true;
    }
    std::unique_ptr<XImage, ImageDeleter> picture;
    {
        X11ErrorTrap trap(display_);
        picture.reset(XGetImage(display_, root, monitor_.left, monitor_.top,
                                static_cast<unsigned>(monitor_.width),
                                static_cast<unsigned>(monitor_.height), AllPlanes, ZPixmap));
        if (trap.failed()) return false;
    }
    if (!picture || !isBgrx(*picture)) return false;
    plain_ = std::move(picture);
    image_ = viewOf(*plain_);
    return true;
}

}  // namespace tessarin
