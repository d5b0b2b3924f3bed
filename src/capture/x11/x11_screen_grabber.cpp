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
                                        X11GrabMethod method, X11GrabParts parts,
                                        X11GrabParts* home,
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

    parts.area = monitor;
    std::unique_ptr<X11ScreenGrabber> self(new X11ScreenGrabber(display, std::move(parts), home));
    // A new watch even with old buffers: its first grab always takes the current picture.
    self->damage_ = X11DamageWatch::create(display, monitor);
    X11GrabParts& own = self->parts_;
    if (method == X11GrabMethod::Best && !own.render)
        own.render = X11RenderGrab::create(display, monitor);
    if (!own.render && !own.shm && method != X11GrabMethod::GetImage) {
        own.shm = X11ShmImage::create(display, visual, depth, monitor.width, monitor.height);
        if (own.shm && !isBgrx(own.shm->image())) return kGraphicsUnsupported;
    }
    grabber = std::move(self);
    return kGraphicsOk;
}

X11ScreenGrabber::~X11ScreenGrabber() {
    image_ = {};
    if (home_) *home_ = std::move(parts_);
}

GraphicsResult X11ScreenGrabber::grab(bool& changed) {
    // Take the damage before reading, so that drawing during the read shows next time.
    const bool damaged = damage_ ? damage_->takeChanged() : true;
    changed = first_ || damaged;
    if (!changed) return kGraphicsOk;
    if (!read()) {
        parts_.failed = true;
        return kGraphicsAccessLost;
    }
    first_ = false;
    return kGraphicsOk;
}

bool X11ScreenGrabber::read() {
    image_ = {};  // lets go of the last picture, so its buffer can be reused if nobody holds it
    if (parts_.render) return parts_.render->grab(image_);
    const Window root = DefaultRootWindow(display_);
    if (parts_.shm) {
        if (!parts_.shm->get(root, monitor_.left, monitor_.top)) return false;
        image_ = viewOf(parts_.shm->image());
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
