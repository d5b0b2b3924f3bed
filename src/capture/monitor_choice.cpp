/*
 * Finds the platform output that shows a display the window layer chose, trying in order the
 * monitor handle, the exact rectangle, then the default adapter's output numbered as the display's
 * index. identifyDisplay prefers the platform's exact rectangle over the window layer's.
 * chooseMonitor wraps plain rectangles as default-adapter outputs numbered in list order, so that
 * the same rule applies to them. deviceRectOfScreen rebuilds the device-pixel rectangle that the
 * toolkit reports.
 */
#include "capture/monitor_choice.h"

#include <algorithm>
#include <cmath>

namespace tessarin {

DisplayIdentity identifyDisplay(int index, const DesktopRect& displayRect,
                                const std::optional<OutputEntry>& monitorAtTopLeft) {
    // With no platform monitor the handle stays 0, so chooseOutput skips the handle step and falls
    // back to the rectangle or the index.
    if (!monitorAtTopLeft) return {index, displayRect, 0};
    return {index, monitorAtTopLeft->rect, monitorAtTopLeft->monitor};
}

std::optional<std::size_t> chooseOutput(const std::vector<OutputEntry>& outputs,
                                        const DisplayIdentity& display) {
    // Yields the position of the first matching output, so among duplicates the earliest entry
    // wins.
    const auto at = [&](auto pred) -> std::optional<std::size_t> {
        const auto it = std::find_if(outputs.begin(), outputs.end(), pred);
        if (it == outputs.end()) return std::nullopt;
        return static_cast<std::size_t>(it - outputs.begin());
    };
    // Handle 0 means unknown and is never matched, even against outputs whose handle is also 0.
    if (display.monitor != 0) {
        if (auto found = at([&](const OutputEntry& o) { return o.monitor == display.monitor; }))
            return found;
    }
    if (auto found = at([&](const OutputEntry& o) { return o.rect == display.rect; })) return found;
    // A negative index, such as the default -1, gets no fallback by number.
    if (display.index < 0) return std::nullopt;
    return at([&](const OutputEntry& o) { return o.adapter == 0 && o.number == display.index; });
}

std::optional<DesktopRect> chooseMonitor(const std::vector<DesktopRect>& monitors, int index,
                                         const DesktopRect& wanted) {
    std::vector<OutputEntry> outputs;
    outputs.reserve(monitors.size());
    for (std::size_t i = 0; i < monitors.size(); ++i)
        outputs.push_back({0, monitors[i], 0, static_cast<int>(i)});
    // With handle 0 the rectangle is tried first, so an exact rectangle wins over the index.
    const auto chosen = chooseOutput(outputs, {index, wanted, 0});
    if (!chosen) return std::nullopt;
    return monitors[*chosen];
}

DesktopRect deviceRectOfScreen(int left, int top, int logicalWidth, int logicalHeight,
                               double ratio) {
    // Example: 1707 logical pixels at ratio 1.5 give 2560.5, which lround makes 2561.
    return {left, top, static_cast<std::int32_t>(std::lround(logicalWidth * ratio)),
            static_cast<std::int32_t>(std::lround(logicalHeight * ratio))};
}

}  // namespace tessarin
