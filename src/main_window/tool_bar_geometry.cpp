/*
 * Places a framed window's client area from the frame's top-left corner and outer size, never
 * below a minimum size; the tool bar variant keeps only the button-row height when the desktop's
 * frame size is unknown.
 */
#include "main_window/tool_bar_geometry.h"

#include <algorithm>

namespace tessarin {

ClientRect framedClientRect(int frameLeft, int frameTop, const FrameMargins& margins,
                            int outerWidth, int outerHeight, int minWidth, int minHeight) {
    // For example, margins 4, 30, 4, 4 with an outer 200x100 frame at (10, 20) give {14, 50, 192,
    // 66} when the minimum is smaller.
    return {frameLeft + margins.left, frameTop + margins.top,
            std::max(minWidth, outerWidth - margins.left - margins.right),
            std::max(minHeight, outerHeight - margins.top - margins.bottom)};
}

ClientRect toolBarClientRect(int frameLeft, int frameTop, const FrameMargins& margins,
                             bool frameUnreported, int outerWidth, int outerHeight, int minWidth,
                             int minHeight) {
    if (frameUnreported && margins == FrameMargins{}) {
        return {frameLeft, frameTop, std::max(minWidth, outerWidth), minHeight};
    }
    return framedClientRect(frameLeft, frameTop, margins, outerWidth, outerHeight, minWidth,
                            minHeight);
}

}  // namespace tessarin
