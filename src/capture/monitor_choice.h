#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "capture/desktop_rect.h"

namespace tessarin {

// The display the window layer chose, as it can describe it, and what the platform says of the
// monitor there.
struct DisplayIdentity {
    // The display's position in the display list (primary first).
    int index = -1;
    // Its rectangle in device pixels. From the window layer the top-left is exact but the size
    // may be one pixel off (see deviceRectOfScreen); from the platform it is exact.
    DesktopRect rect;
    // The platform's handle of the monitor at the display's top-left (HMONITOR on Windows);
    // 0 when the platform has none or did not answer.
    std::uintptr_t monitor = 0;
};

// One output (or monitor) as the platform lists it.
struct OutputEntry {
    std::uintptr_t monitor = 0;  // handle of the monitor it shows; 0 when unknown
    DesktopRect rect;            // its desktop rectangle in device pixels
    int adapter = 0;             // the adapter that lists it; 0 is the default adapter
    int number = 0;              // its number on that adapter
};

// The display's identity from the window layer's rectangle and what the platform names at its
// top-left: that monitor's handle and exact rectangle, or, when it names none, the window layer's
// rectangle alone.
DisplayIdentity identifyDisplay(int index, const DesktopRect& displayRect,
                                const std::optional<OutputEntry>& monitorAtTopLeft);

// The output that shows the display: the one with the display's monitor handle, else the one
// with its exact rectangle, else the default adapter's output whose number is the display's
// index. Nothing when none fits. Returns a position in `outputs`.
std::optional<std::size_t> chooseOutput(const std::vector<OutputEntry>& outputs,
                                        const DisplayIdentity& display);

// The same rule over a plain list of monitor rectangles (one adapter, numbered in list order).
std::optional<DesktopRect> chooseMonitor(const std::vector<DesktopRect>& monitors, int index,
                                         const DesktopRect& wanted);

// A screen's rectangle in device pixels as far as the window toolkit tells it: the toolkit keeps
// the top-left in device pixels but rounds the size to whole logical pixels, so the size is
// logical size x ratio, rounded, and at fractional ratios may be one pixel more or less than
// the monitor's (2560 at 150 % is 1707 logical pixels, which make 2561).
DesktopRect deviceRectOfScreen(int left, int top, int logicalWidth, int logicalHeight,
                               double ratio);

}  // namespace tessarin
