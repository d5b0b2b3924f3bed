#pragma once

#include <memory>

#include "capture/desktop_rect.h"
#include "capture/x11/x11_render_grab.h"
#include "capture/x11/x11_shm_image.h"

namespace tessarin {

// The shared-memory grab resources of one X11 grabber for one monitor rectangle: handed to a
// grabber when it is made and given back at its end, so the next one can use them again.
struct X11GrabParts {
    DesktopRect area{};
    std::unique_ptr<X11RenderGrab> render;
    std::unique_ptr<X11ShmImage> shm;
    bool failed = false;  // a grab failed: nothing here is worth keeping
};

}  // namespace tessarin
