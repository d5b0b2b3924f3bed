#pragma once

#include <cstdint>

#include "capture/bitmap.h"
#include "capture/graphics_api.h"

namespace tessarin {

// A desktop image as the graphics API maps it.
struct FrameImage {
    const std::uint8_t* data = nullptr;
    std::uint32_t rowPitch = 0;
    int width = 0;
    int height = 0;
    bool alphaUndefined = false;  // the fourth byte carries no alpha: write 0xFF instead
    OutputRotation rotation = OutputRotation::Identity;
};

// Width and height of the picture once turned upright.
int uprightWidth(const FrameImage& image);
int uprightHeight(const FrameImage& image);

// Copies the image into destination, which has the upright size. An unrotated image is copied
// with one block per row (plus the alpha fix when needed); a rotated one pixel by pixel.
void copyFrame(const FrameImage& image, const Bitmap::Mapped& destination);

}  // namespace tessarin
