#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "capture/graphics_api.h"

namespace tessarin {

// A picture grabbed into memory: B, G, R and a fourth byte that is alpha when `opaque` (all
// 0xFF) and carries nothing otherwise.
struct GrabbedImage {
    const std::uint8_t* data = nullptr;
    std::uint32_t rowPitch = 0;
    int width = 0;
    int height = 0;
    bool opaque = false;
    // Set when the memory may be lent to the bitmap: it then stays the bitmap's picture, and
    // the grabber takes its next picture into other memory while this one is still shared.
    std::shared_ptr<std::uint8_t[]> lendable;
};

// Reads one monitor's picture into memory for a back-end without a GPU copy path.
class ScreenGrabber {
  public:
    virtual ~ScreenGrabber() = default;
    // Takes the monitor's picture if it changed since the last grab (the first grab always
    // takes it) and says so in `changed`. A failure when the picture cannot be read.
    virtual GraphicsResult grab(bool& changed) = 0;
    // The last picture taken; valid until the next grab or the grabber's end.
    virtual GrabbedImage image() const = 0;
    // For grabbers whose picture comes later (see GraphicsApi::progress).
    virtual CaptureProgress progress() const { return CaptureProgress::Working; }
    virtual void setNotify(std::function<void()> notify) { (void)notify; }
};

}  // namespace tessarin
