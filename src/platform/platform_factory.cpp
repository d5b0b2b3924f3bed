/*
 * Wayland's key state is used when there is one, else the platform's, else one that never reports
 * a held key.
 */
#include "platform/null_key_state.h"
#include "platform/platform_backend.h"
#include "platform/wayland/wayland_key_state.h"

namespace tessarin {

std::unique_ptr<KeyState> KeyState::create() {
    if (auto wayland = createWaylandKeyState()) return wayland;
    if (auto platform = createPlatformKeyState()) return platform;
    return std::make_unique<NullKeyState>();
}

}  // namespace tessarin
