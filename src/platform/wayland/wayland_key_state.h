#pragma once

#include <cstdlib>
#include <memory>

#include "platform/null_key_state.h"

namespace tessarin {

// A Wayland session gives no client the global key state: the X server of XWayland sees only
// the keys sent to X clients, so polling it would miss nearly every press. The shortcuts come
// from the desktop instead (its own shortcut settings running `tessarin --capture`, or the
// global-shortcuts portal), so the poll reads a keyboard on which nothing is ever held.
inline std::unique_ptr<KeyState> createWaylandKeyState() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (!display || !*display) return nullptr;
    return std::make_unique<NullKeyState>();
}

}  // namespace tessarin
