#pragma once

#include <memory>

#include "capture/graphics_api.h"

namespace tessarin {

// The X11 back-end: its own connection to $DISPLAY, RandR monitors, MIT-SHM grabs, XDamage.
std::unique_ptr<GraphicsApi> makeX11GraphicsApi();

}  // namespace tessarin
