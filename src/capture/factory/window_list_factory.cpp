// The one place that picks the window list of the platform.
#include "capture/window_list.h"

#include <cstdlib>

#include "capture/factory/session_capture.h"

#ifdef _WIN32
#include "capture/gdi/windows_window_list.h"
#else
#include "capture/x11/x11_window_list.h"
#endif

namespace tessarin {

std::unique_ptr<WindowList> WindowList::create(std::string_view uiPlatform) {
#ifdef _WIN32
    if (uiPlatform != "windows") return nullptr;
    return std::make_unique<WindowsWindowList>();
#else
    // Only windows on an X server: Qt's Wayland platform (and XWayland, whose root shows no
    // desktop) has no list of other programs' windows; offscreen has no screen at all.
    const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    if (uiPlatform != "xcb" || chooseSessionCapture(waylandDisplay ? waylandDisplay : "",
                                                    uiPlatform) != SessionCapture::X11)
        return nullptr;
    return X11WindowList::open();
#endif
}

}  // namespace tessarin
