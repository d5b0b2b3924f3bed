#include "platform/platform_backend.h"
#include "platform/system_beep.h"
#include "platform/window_manager.h"
#include "platform/windows/windows_key_state.h"

#include "platform/windows/win32.h"

namespace tessarin {

std::unique_ptr<KeyState> createPlatformKeyState() {
    return std::make_unique<WindowsKeyState>();
}

// Broadcast to all top-level windows but not written to the user profile, so the beep stays
// off for this desktop session only. Nothing is done with the result.
void switchSystemBeepOff() {
    SystemParametersInfoW(SPI_SETBEEP, 0, nullptr, SPIF_SENDCHANGE);
}

// The toolkit turns a window full screen itself on Windows.
bool windowManagerDoesFullScreen() {
    return true;
}

// A window without a minimise box is minimised all the same on Windows.
void allowMinimise(std::uintptr_t, bool) {}

}  // namespace tessarin
