#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessarin {

// A 32-bit picture: bytes B, G, R, A in memory for each pixel, rows `pitch()` bytes apart.
// The capture class fills it; the Qt layer wraps its memory in a QImage without copying.
class Bitmap {
public:
    struct Mapped {
        std::uint8_t* bits = nullptr;
        std::ptrdiff_t pitch = 0;  // bytes from one row to the next
    };

    Bitmap() = default;

    int width() const { return width_; }
    int height() const { return height_; }
    std::ptrdiff_t pitch() const { return static_cast<std::ptrdiff_t>(width_) * 4; }
    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }

    // Resizes to width x height; the content is unspecified afterwards. Negative sizes give 0.
    // Throws std::bad_alloc when memory runs out, leaving the bitmap as it was.
    void setSize(int width, int height);

    // Access for writing; valid until the next setSize. unmap() ends the access.
    Mapped map();
    void unmap() {}

    const std::uint8_t* constBits() const { return pixels_.data(); }
    std::uint8_t* bits() { return pixels_.data(); }
    std::size_t sizeInBytes() const { return pixels_.size(); }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace tessarin
