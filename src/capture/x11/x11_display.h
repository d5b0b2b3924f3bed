#pragma once

#include <X11/Xlib.h>

#include <memory>

namespace tessarin {

struct X11DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
// Our own connection to the X server, closed with its owner.
using X11DisplayPtr = std::unique_ptr<Display, X11DisplayCloser>;

struct X11FreeDeleter {
    void operator()(void* p) const { XFree(p); }
};

}  // namespace tessarin
