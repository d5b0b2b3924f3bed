#pragma once

#include <X11/Xlib.h>

#include <memory>

namespace tessarin {

struct XDisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// An Xlib connection of our own, closed when the pointer goes away.
using XDisplayPtr = std::unique_ptr<Display, XDisplayCloser>;

// Opens the display named by DISPLAY; empty when there is none.
inline XDisplayPtr openXDisplay() {
    return XDisplayPtr(XOpenDisplay(nullptr));
}

}  // namespace tessarin
