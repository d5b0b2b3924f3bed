#pragma once

#include <cstdint>

namespace tessarin {

// A display's rectangle on the desktop in device pixels (what the capture back-end sees).
struct DesktopRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const DesktopRect&, const DesktopRect&) = default;
};

}  // namespace tessarin
