#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "capture/desktop_rect.h"

namespace tessarin {

// The visible top-level windows of the desktop, for framing a window with one click. Taken once
// when capture mode takes its picture, so that the rectangles are those the picture shows.
// X11 and Windows have one (capture/x11/, capture/gdi/); a Wayland session gives no client the
// other clients' windows, and there is none.
class WindowList {
  public:
    virtual ~WindowList() = default;

    // The windows that show on the screen, topmost first, each as the rectangle it covers on the
    // desktop in device pixels, decorations included and invisible borders left out. The window
    // whose native id is ownWindow (the program's own) is never among them.
    virtual std::vector<DesktopRect> topLevelWindows(std::uintptr_t ownWindow) = 0;

    // The platform's list for windows of the given toolkit platform ("xcb", "windows"); none
    // where there is no such list or no windowing system to ask.
    static std::unique_ptr<WindowList> create(std::string_view uiPlatform);
};

}  // namespace tessarin
