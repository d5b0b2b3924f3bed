#pragma once

#include <optional>
#include <vector>

#include "capture/desktop_rect.h"

namespace tessarin {

// The monitor whose rectangle is `wanted`; when none has it, the monitor at `index`
// (monitors listed as the display list orders them: primary first). Nothing when neither fits.
std::optional<DesktopRect> chooseMonitor(const std::vector<DesktopRect>& monitors, int index,
                                         const DesktopRect& wanted);

}  // namespace tessarin
