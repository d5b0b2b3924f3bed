#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tessarin {

// A System V shared-memory segment attached both here and in the X server (MIT-SHM), so the
// server can write pictures straight into our memory. Detached when the last owner lets go.
class X11ShmSegment {
  public:
    // Nothing when the server has no MIT-SHM or cannot attach it (a remote server).
    static std::shared_ptr<X11ShmSegment> create(Display* display, std::size_t bytes);
    ~X11ShmSegment();
    X11ShmSegment(const X11ShmSegment&) = delete;
    X11ShmSegment& operator=(const X11ShmSegment&) = delete;

    std::uint8_t* data() const { return reinterpret_cast<std::uint8_t*>(info_.shmaddr); }
    XShmSegmentInfo& info() { return info_; }

  private:
    explicit X11ShmSegment(Display* display) : display_(display) {}

    Display* display_;
    XShmSegmentInfo info_{};
    bool mapped_ = false;
    bool attached_ = false;
};

}  // namespace tessarin
