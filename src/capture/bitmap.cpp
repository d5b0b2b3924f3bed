/*
 * Keeps a bitmap's byte buffer in step with its size, reusing its own memory when it can and
 * dropping any memory it adopted.
 */
#include "capture/bitmap.h"

#include <algorithm>

namespace tessarin {

void Bitmap::setSize(int width, int height) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // Adopted pixels are shared with a grabber, so they are replaced rather than written into;
    // e.g. 1920x1080 needs 1920 * 1080 * 4 = 8,294,400 bytes.
    if (size != size_ || adopted_) {
        // Allocate before letting go of the old pixels, so a failure leaves the bitmap whole.
        std::shared_ptr<std::uint8_t[]> pixels;
        if (size > 0) pixels = std::make_shared_for_overwrite<std::uint8_t[]>(size);
        pixels_ = std::move(pixels);
        size_ = size;
        adopted_ = false;
    }
    width_ = width;
    height_ = height;
}

void Bitmap::adopt(int width, int height, std::shared_ptr<std::uint8_t[]> pixels) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    size_ = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
    pixels_ = std::move(pixels);
    adopted_ = true;
}

}  // namespace tessarin
