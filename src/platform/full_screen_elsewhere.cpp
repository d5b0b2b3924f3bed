#include "platform/full_screen.h"

namespace tessarin {

// X11 window managers size full-screen windows to the monitor's pixels, and so does the
// program itself without one (logical units are whole pixels there).
void coverMonitorExactly(std::uintptr_t) {}

}  // namespace tessarin
