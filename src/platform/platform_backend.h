#pragma once

#include <memory>

#include "platform/key_state.h"

namespace tessarin {

// Implemented once per platform folder (windows/, x11/, null/); CMake compiles exactly one.
// Returns nullptr when the platform cannot answer here (for example no X display).
std::unique_ptr<KeyState> createPlatformKeyState();

}  // namespace tessarin
