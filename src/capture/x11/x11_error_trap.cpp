#include "capture/x11/x11_error_trap.h"

namespace tessarin {
namespace {

// Xlib's error handler is process-wide and gets no context pointer, so the trap's state has
// to be file-wide. Traps do not nest (each lives inside one back-end call on the GUI thread).
Display* trappedDisplay = nullptr;
XErrorHandler outerHandler = nullptr;
int trappedError = 0;

int recordError(Display* display, XErrorEvent* event) {
    if (display != trappedDisplay) return outerHandler ? outerHandler(display, event) : 0;
    if (trappedError == 0) trappedError = event->error_code;
    return 0;
}

}  // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);  // errors of earlier requests are not ours to catch
    trappedDisplay = display_;
    trappedError = 0;
    previous_ = XSetErrorHandler(recordError);
    outerHandler = previous_;
}

X11ErrorTrap::~X11ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
    trappedDisplay = nullptr;
    outerHandler = nullptr;
}

bool X11ErrorTrap::failed() {
    XSync(display_, False);
    return trappedError != 0;
}

}  // namespace tessarin
