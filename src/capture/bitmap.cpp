#include "capture/bitmap.h"

namespace tessarin {

void Bitmap::setSize(int width, int height) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (size != size_) {
        // Allocate before letting go of the old pixels, so a failure leaves the bitmap whole.
        auto pixels = size > 0 ? std::make_unique_for_overwrite<std::uint8_t[]>(size) : nullptr;
        pixels_ = std::move(pixels);
        size_ = size;
    }
    width_ = width;
    height_ = height;
}

}  // namespace tessarin
