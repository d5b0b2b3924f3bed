#include "platform/platform_backend.h"
#include "platform/system_beep.h"
#include "platform/window_manager.h"

// A build without a supported windowing system: no key state, no beep to switch off.
namespace tessarin {

std::unique_ptr<KeyState> createPlatformKeyState() {
    return nullptr;
}

void switchSystemBeepOff() {}

bool windowManagerDoesFullScreen() {
    return false;
}

void allowMinimise(std::uintptr_t, bool) {}

}  // namespace tessarin
