#pragma once

#include <cstdint>

namespace tessarin {

// Windows: makes a full-screen window cover exactly the monitor it is on, in device pixels.
// Qt sizes it from the screen's logical size, which at a fractional scale is a pixel off
// (2560 pixels at 150 % are 1707 units, shown 2561 pixels wide: one column on the next
// monitor). Does nothing elsewhere, where the window manager or Qt sizes it exactly.
void coverMonitorExactly(std::uintptr_t nativeWindow);

}  // namespace tessarin
