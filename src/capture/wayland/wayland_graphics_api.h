#pragma once

#include <memory>

#include "capture/graphics_api.h"

namespace tessarin {

// The Wayland back-end for wlroots compositors (sway, Hyprland, river, Wayfire): its own
// connection to $WAYLAND_DISPLAY (made on the first capture and kept for the program's run), the
// outputs placed by xdg-output, the screen-copy protocol. Not created where the compositor has no
// screen-copy manager, which is asked once per run.
std::unique_ptr<GraphicsApi> makeWaylandGraphicsApi();

}  // namespace tessarin
