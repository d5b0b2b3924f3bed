#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/desktop_rect.h"

namespace tessarin {

// What the compositor tells about one output: its mode in pixels, its scale, and where it is
// in the desktop's logical space (xdg-output), as Qt's screen list shows it.
struct WaylandOutputInfo {
    std::string name;
    std::int32_t modeWidth = 0;
    std::int32_t modeHeight = 0;
    std::int32_t scale = 1;
    std::int32_t x = 0;  // wl_output's position, used when xdg-output is missing
    std::int32_t y = 0;
    std::optional<DesktopRect> logical;  // xdg-output's logical position and size
};

// The output's rectangle as the main window passes a display's rectangle: the logical
// top-left, the size in device pixels (logical size times the scale).
DesktopRect waylandMonitorRect(const WaylandOutputInfo& output);

// Pixel layouts of wl_shm buffers that we can read, little-endian 32-bit words.
enum class ShmLayout { Bgrx, Rgbx, Unsupported };
ShmLayout shmLayout(std::uint32_t wlShmFormat);

// Turns rows of a screencopy buffer into B, G, R, 0xFF rows `width * 4` bytes apart: swaps
// red and blue for Rgbx, and takes rows bottom-up when the compositor flagged the buffer as
// upside down.
void copyShmPicture(const std::uint8_t* source, std::uint32_t stride, int width, int height,
                    ShmLayout layout, bool yInverted, std::uint8_t* destination);

}  // namespace tessarin
