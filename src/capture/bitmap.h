#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tessarin {

// A 32-bit picture: bytes B, G, R, A in memory for each pixel, rows `pitch()` bytes apart
// (a whole number of pixels). The capture class fills it; the Qt layer wraps its memory.
class Bitmap {
  public:
    struct Mapped {
        std::uint8_t* bits = nullptr;
        std::ptrdiff_t pitch = 0;  // bytes from one row to the next
    };

    Bitmap() = default;
    Bitmap(const Bitmap&) = delete;  // pixels may be shared with a capture back-end
    Bitmap& operator=(const Bitmap&) = delete;
    Bitmap(Bitmap&&) = default;
    Bitmap& operator=(Bitmap&&) = default;

    int width() const { return width_; }
    int height() const { return height_; }
    std::ptrdiff_t pitch() const { return static_cast<std::ptrdiff_t>(width_) * 4; }
    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }

    // Resizes to width x height; the content is unspecified afterwards (not cleared, since
    // every caller overwrites it). Its own memory is kept when the byte size does not change.
    // Negative sizes give 0. Throws std::bad_alloc when memory runs out, leaving the bitmap
    // as it was.
    void setSize(int width, int height);

    // Takes pixels that someone else filled (rows width * 4 bytes apart) instead of copying
    // them; they are shared until the next setSize or adopt.
    void adopt(int width, int height, std::shared_ptr<std::uint8_t[]> pixels);

    // Access for writing; valid until the next setSize. unmap() ends the access.
    Mapped map() { return {pixels_.get(), pitch()}; }
    void unmap() {}

    const std::uint8_t* constBits() const { return pixels_.get(); }
    std::uint8_t* bits() { return pixels_.get(); }
    std::size_t sizeInBytes() const { return size_; }

  private:
    int width_ = 0;
    int height_ = 0;
    std::size_t size_ = 0;
    bool adopted_ = false;
    std::shared_ptr<std::uint8_t[]> pixels_;
};

}  // namespace tessarin
