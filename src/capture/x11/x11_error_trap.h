#pragma once

#include <X11/Xlib.h>

namespace tessarin {

// Catches the X errors of the requests one connection sends while the trap lives, so that a
// request the server refuses (an unreachable shared-memory segment, a rectangle off the screen)
// fails instead of ending the process through Xlib's default handler. The previous handler is
// put back at the end and still gets every other error.
class X11ErrorTrap {
  public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits for the server to process everything sent so far; true when one of the trapped
    // requests failed.
    bool failed();

  private:
    Display* display_;
    XErrorHandler previous_;
    unsigned long lastSynced_ = 0;  // serial of the last request failed() waited for
};

}  // namespace tessarin
