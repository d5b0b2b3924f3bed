#pragma once

#include <X11/Xlib.h>

namespace tessarin {

// Catches the X errors of one connection while it lives, so that a request the server refuses
// (an unreachable shared-memory segment, a rectangle off the screen) fails instead of ending
// the process through Xlib's default handler. The previous handler is put back at the end and
// still gets the errors of other connections.
class X11ErrorTrap {
  public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits for the server to process everything sent so far; true when an error came back.
    bool failed();

  private:
    Display* display_;
    XErrorHandler previous_;
};

}  // namespace tessarin
