/*
 * Turns what the compositor reports about outputs and screen-copy buffers into the program's
 * terms: one desktop rectangle per output, a readable layout per wl_shm format, and pixel rows of
 * B, G, R, 0xFF. shmLayout picks the byte order that copyShmPicture then follows, and any format
 * it does not know maps to Unsupported.
 */
#include "capture/wayland/wayland_outputs.h"

#include <cstring>

namespace tessarin {

namespace {
// wl_shm's format codes: the two required ones are 0 and 1, the rest are DRM fourcc codes.
constexpr std::uint32_t kShmArgb8888 = 0;
constexpr std::uint32_t kShmXrgb8888 = 1;
// Packs the four characters into a little-endian word, first one in the lowest byte: fourcc('A',
// 'B', 'C', 'D') is 0x44434241.
constexpr std::uint32_t fourcc(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}
constexpr std::uint32_t kShmXbgr8888 = fourcc('X', 'B', '2', '4');
constexpr std::uint32_t kShmAbgr8888 = fourcc('A', 'B', '2', '4');
}  // namespace

DesktopRect waylandMonitorRect(const WaylandOutputInfo& output) {
    // A scale of zero or below counts as 1, so the size is never zeroed or flipped.
    const std::int32_t scale = output.scale > 0 ? output.scale : 1;
    if (output.logical) {
        // Example: logical 1280x720 at (1920, 0) with scale 2 gives (1920, 0, 2560, 1440).
        return {output.logical->left, output.logical->top, output.logical->width * scale,
                output.logical->height * scale};
    }
    // Without xdg-output, the mode size and wl_output's position stand as they are.
    return {output.x, output.y, output.modeWidth, output.modeHeight};
}

ShmLayout shmLayout(std::uint32_t wlShmFormat) {
    switch (wlShmFormat) {
        case kShmArgb8888:
        case kShmXrgb8888:
            return ShmLayout::Bgrx;
        case kShmXbgr8888:
        case kShmAbgr8888:
            return ShmLayout::Rgbx;
        default:
            return ShmLayout::Unsupported;
    }
}

void copyShmPicture(const std::uint8_t* source, std::uint32_t stride, int width, int height,
                    ShmLayout layout, bool yInverted, std::uint8_t* destination) {
    // Destination rows are packed tightly, while source rows lie `stride` bytes apart, which may
    // be more.
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        // When inverted, row 0 of the output reads the source's last row, height - 1.
        const std::uint8_t* in = source + std::size_t(yInverted ? height - 1 - y : y) * stride;
        std::uint8_t* out = destination + std::size_t(y) * rowBytes;
        if (layout == ShmLayout::Bgrx) {
            std::memcpy(out, in, rowBytes);
            // The fourth byte is set to 0xFF whatever the source held there.
            for (int x = 0; x < width; ++x) out[x * 4 + 3] = 0xFF;
        } else {
            for (int x = 0; x < width; ++x) {
                // Bytes 0 and 2 swap places, so R, G, B becomes B, G, R.
                out[x * 4 + 0] = in[x * 4 + 2];
                out[x * 4 + 1] = in[x * 4 + 1];
                out[x * 4 + 2] = in[x * 4 + 0];
                out[x * 4 + 3] = 0xFF;
            }
        }
    }
}

}  // namespace tessarin
