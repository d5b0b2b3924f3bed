#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

#include "capture/x11/x11_shm_segment.h"

namespace tessarin {

// An XImage whose pixels live in shared memory (MIT-SHM): a grab is one copy by the server,
// with no transfer over the socket.
class X11ShmImage {
  public:
    // Nothing when the server has no MIT-SHM or cannot attach the segment.
    static std::unique_ptr<X11ShmImage> create(Display* display, Visual* visual, int depth,
                                               int width, int height);
    ~X11ShmImage();
    X11ShmImage(const X11ShmImage&) = delete;
    X11ShmImage& operator=(const X11ShmImage&) = delete;

    // Reads the rectangle at (x, y) of the drawable into the image; false on an X error.
    bool get(Drawable drawable, int x, int y);
    const XImage& image() const { return *image_; }

  private:
    explicit X11ShmImage(Display* display) : display_(display) {}

    Display* display_;
    XImage* image_ = nullptr;
    std::shared_ptr<X11ShmSegment> segment_;
};

}  // namespace tessarin
