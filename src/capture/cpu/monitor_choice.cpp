/*
 * Picks a monitor by exact rectangle first, then by index.
 */
#include "capture/cpu/monitor_choice.h"

#include <algorithm>

namespace tessarin {

std::optional<DesktopRect> chooseMonitor(const std::vector<DesktopRect>& monitors, int index,
                                         const DesktopRect& wanted) {
    const auto match = std::find(monitors.begin(), monitors.end(), wanted);
    if (match != monitors.end()) return *match;
    // An index out of range, such as -1 or the list's size, gives nothing.
    if (index >= 0 && static_cast<std::size_t>(index) < monitors.size()) return monitors[index];
    return std::nullopt;
}

}  // namespace tessarin
