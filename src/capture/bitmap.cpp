#include "capture/bitmap.h"

namespace tessarin {

void Bitmap::setSize(int width, int height) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    width_ = width;
    height_ = height;
}

Bitmap::Mapped Bitmap::map() { return {pixels_.data(), pitch()}; }

}  // namespace tessarin
