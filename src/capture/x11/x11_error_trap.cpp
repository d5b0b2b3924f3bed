#include "capture/x11/x11_error_trap.h"

namespace tessarin {
namespace {

// Xlib's error handler is process-wide and gets no context pointer, so the trap's state has
// to be file-wide. Traps do not nest (each lives inside one back-end call on the GUI thread).
Display* trappedDisplay = nullptr;
unsigned long firstTrappedSerial = 0;
XErrorHandler outerHandler = nullptr;
int trappedError = 0;

int recordError(Display* display, XErrorEvent* event) {
    // Errors of other connections, or of requests sent before the trap, are not ours.
    if (display != trappedDisplay || event->serial < firstTrappedSerial)
        return outerHandler ? outerHandler(display, event) : 0;
    if (trappedError == 0) trappedError = event->error_code;
    return 0;
}

}  // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display) {
    trappedDisplay = display_;
    firstTrappedSerial = NextRequest(display_);
    trappedError = 0;
    previous_ = XSetErrorHandler(recordError);
    outerHandler = previous_;
}

X11ErrorTrap::~X11ErrorTrap() {
    // Requests sent after the last failed() may still answer with an error: wait for them.
    if (NextRequest(display_) - 1 != lastSynced_) XSync(display_, False);
    XSetErrorHandler(previous_);
    trappedDisplay = nullptr;
    outerHandler = nullptr;
}

bool X11ErrorTrap::failed() {
    XSync(display_, False);
    lastSynced_ = NextRequest(display_) - 1;
    return trappedError != 0;
}

}  // namespace tessarin
