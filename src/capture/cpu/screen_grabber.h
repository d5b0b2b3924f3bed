#pragma once

#include <cstdint>

#include "capture/graphics_api.h"

namespace tessarin {

// A picture grabbed into memory: B, G, R and a fourth byte that carries no alpha.
struct GrabbedImage {
    const std::uint8_t* data = nullptr;
    std::uint32_t rowPitch = 0;
    int width = 0;
    int height = 0;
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
};

}  // namespace tessarin
