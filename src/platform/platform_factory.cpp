#include "platform/null_key_state.h"
#include "platform/platform_backend.h"

namespace tessarin {

std::unique_ptr<KeyState> KeyState::create() {
    if (auto platform = createPlatformKeyState()) return platform;
    return std::make_unique<NullKeyState>();
}

}  // namespace tessarin
