/*
 * Copies a mapped desktop image into a bitmap already sized upright. copyFrame sends quarter and
 * half turns to a per-pixel loop that reads each upright pixel from where the rotation put it, and
 * copies other images row by row, plainly or with the alpha byte forced to 0xFF. The upright size
 * helpers swap width and height only for 90 and 270 degrees.
 */
#include "capture/frame_copy.h"

#include <cstddef>
#include <cstring>

namespace tessarin {
namespace {

// The top byte of a 32-bit pixel read from four bytes; on a little-endian machine that is the
// fourth (alpha) byte.
constexpr std::uint32_t kOpaque = 0xFF000000u;

bool turnsSideways(OutputRotation r) {
    return r == OutputRotation::Rotate90 || r == OutputRotation::Rotate270;
}

// Copies one row and sets every alpha byte to 0xFF in the same pass. Blocks of eight pixels
// through a local array let the compiler use vector loads, ORs and stores.
void copyRowOpaque(const std::uint8_t* source, std::uint8_t* destination, int pixels) {
    constexpr int kBlock = 8;
    int x = 0;
    // Whole blocks first, then the tail; e.g. 21 pixels take two blocks of 8 and the second loop
    // copies the last 5.
    for (; x + kBlock <= pixels; x += kBlock) {
        std::uint32_t block[kBlock];
        std::memcpy(block, source + x * 4, sizeof block);
        for (auto& pixel : block) pixel |= kOpaque;
        std::memcpy(destination + x * 4, block, sizeof block);
    }
    for (; x < pixels; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, source + x * 4, 4);
        pixel |= kOpaque;
        std::memcpy(destination + x * 4, &pixel, 4);
    }
}

std::uint32_t pixelAt(const FrameImage& image, int x, int y) {
    std::uint32_t pixel;
    // The row offset is widened to size_t before the multiply, so tall images with wide pitches do
    // not overflow int.
    std::memcpy(&pixel, image.data + static_cast<std::size_t>(y) * image.rowPitch + x * 4, 4);
    return pixel;
}

// A rotated output delivers its picture as scanned out; each upright pixel (ux, uy) is read
// from where the rotation put it.
void copyRotated(const FrameImage& image, const Bitmap::Mapped& destination) {
    const int width = uprightWidth(image);
    const int height = uprightHeight(image);
    // Zero leaves a real alpha untouched.
    const std::uint32_t alpha = image.alphaUndefined ? kOpaque : 0;
    for (int uy = 0; uy < height; ++uy) {
        std::uint8_t* row = destination.bits + uy * destination.pitch;
        for (int ux = 0; ux < width; ++ux) {
            std::uint32_t pixel = 0;
            switch (image.rotation) {
                case OutputRotation::Rotate90:
                    // E.g. a scanned-out image 1080 wide and 1920 high is 1920 by 1080 upright,
                    // and upright (0,0) comes from (0,1919), its bottom-left.
                    pixel = pixelAt(image, uy, image.height - 1 - ux);
                    break;
                case OutputRotation::Rotate180:
                    pixel = pixelAt(image, image.width - 1 - ux, image.height - 1 - uy);
                    break;
                default:  // Rotate270
                    // Only Rotate270 reaches here, as copyFrame sends no other value.
                    pixel = pixelAt(image, image.width - 1 - uy, ux);
                    break;
            }
            pixel |= alpha;
            std::memcpy(row + ux * 4, &pixel, 4);
        }
    }
}

}  // namespace

int uprightWidth(const FrameImage& image) {
    return turnsSideways(image.rotation) ? image.height : image.width;
}

int uprightHeight(const FrameImage& image) {
    return turnsSideways(image.rotation) ? image.width : image.height;
}

void copyFrame(const FrameImage& image, const Bitmap::Mapped& destination) {
    // Identity, Unspecified and any other value take the straight row copy.
    if (image.rotation == OutputRotation::Rotate90 || image.rotation == OutputRotation::Rotate180 ||
        image.rotation == OutputRotation::Rotate270) {
        copyRotated(image, destination);
        return;
    }
    // Only the pixels are copied; source rows are stepped by rowPitch, so any padding after width
    // * 4 bytes is skipped.
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* source = image.data + static_cast<std::size_t>(y) * image.rowPitch;
        std::uint8_t* target = destination.bits + y * destination.pitch;
        if (image.alphaUndefined) {
            copyRowOpaque(source, target, image.width);
        } else {
            std::memcpy(target, source, rowBytes);
        }
    }
}

}  // namespace tessarin
