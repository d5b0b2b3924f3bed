#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

#include <memory>
#include <vector>

#include "capture/cpu/screen_grabber.h"
#include "capture/desktop_rect.h"
#include "capture/x11/x11_shm_segment.h"

namespace tessarin {

// Grabs with RENDER into 32-bit ARGB pixmaps kept in shared memory: the server reads the
// screen and writes opaque B, G, R, A pixels into our memory in one pass, and that memory can
// become the bitmap's without another copy. Two buffers take turns, so the picture the bitmap
// holds is never overwritten by the next grab.
class X11RenderGrab {
  public:
    // Nothing when the server lacks RENDER or shared-memory pixmaps.
    static std::unique_ptr<X11RenderGrab> create(Display* display, const DesktopRect& area);
    ~X11RenderGrab();
    X11RenderGrab(const X11RenderGrab&) = delete;
    X11RenderGrab& operator=(const X11RenderGrab&) = delete;

    // Reads the area; false on an X error. `image` stays valid while anyone holds it.
    bool grab(GrabbedImage& image);

  private:
    // One shared-memory segment seen by the server as a pixmap and a RENDER picture.
    struct Buffer {
        Buffer(Display* d, std::shared_ptr<X11ShmSegment> s) : display(d), segment(std::move(s)) {}
        ~Buffer();
        Buffer(const Buffer&) = delete;
        Buffer& operator=(const Buffer&) = delete;
        Display* display;
        std::shared_ptr<X11ShmSegment> segment;
        Pixmap pixmap = 0;
        Picture picture = 0;
    };

    X11RenderGrab(Display* display, const DesktopRect& area) : display_(display), area_(area) {}
    std::unique_ptr<Buffer> makeBuffer();
    Buffer* freeBuffer();

    Display* display_;
    DesktopRect area_;
    XRenderPictFormat* argb_ = nullptr;
    Picture screen_ = 0;
    std::vector<std::unique_ptr<Buffer>> buffers_;
};

}  // namespace tessarin
