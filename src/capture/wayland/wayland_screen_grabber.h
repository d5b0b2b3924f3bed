#pragma once

#include <cstdint>
#include <memory>

#include "capture/cpu/screen_grabber.h"
#include "capture/wayland/wayland_outputs.h"

struct wl_buffer;
struct wl_output;

namespace tessarin {

class WaylandConnection;

// Takes one output's picture with the wlroots screen-copy protocol into a shared-memory buffer
// and copies it into B, G, R, 0xFF rows of its own, which the bitmap may keep. No damage tracking:
// every grab is a new picture. A grab waits for the compositor 2 ms at most (the description of
// the buffers it can fill) and never for the copy: a copy not finished goes on in the background
// and a later grab collects it (within two seconds, or the grab fails).
class WaylandScreenGrabber : public ScreenGrabber {
  public:
    // `connection` outlives the grabber.
    WaylandScreenGrabber(WaylandConnection& connection, wl_output* output);
    ~WaylandScreenGrabber() override;
    WaylandScreenGrabber(const WaylandScreenGrabber&) = delete;
    WaylandScreenGrabber& operator=(const WaylandScreenGrabber&) = delete;

    GraphicsResult grab(bool& changed) override;
    GrabbedImage image() const override { return image_; }

    // The buffer the compositor offered for the frame being copied.
    struct Offer {
        std::uint32_t format = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint32_t stride = 0;
    };

  private:
    struct Shm;
    struct Frame;
    bool ensureBuffer(const Offer& offer);
    GraphicsResult pending();
    GraphicsResult collect(bool& changed);

    WaylandConnection& connection_;
    wl_output* output_;
    std::unique_ptr<Shm> shm_;      // kept for the next grab while the offer stays the same
    std::unique_ptr<Frame> frame_;  // the copy in flight
    std::shared_ptr<std::uint8_t[]> pixels_;  // lent to the bitmap with each picture
    std::size_t pixelBytes_ = 0;
    GrabbedImage image_;
};

}  // namespace tessarin
