#include "platform/platform_backend.h"
#include "platform/system_beep.h"
#include "platform/x11/x11_key_state.h"

namespace tessarin {

std::unique_ptr<KeyState> createPlatformKeyState() {
    auto display = openXDisplay();
    if (!display) return nullptr;
    return std::make_unique<X11KeyState>(std::move(display));
}

// The bell volume is server state: it holds for the rest of the X session, after we exit too.
void switchSystemBeepOff() {
    auto display = openXDisplay();
    if (!display) return;
    XKeyboardControl control{};
    control.bell_percent = 0;
    XChangeKeyboardControl(display.get(), KBBellPercent, &control);
    XSync(display.get(), False);
}

}  // namespace tessarin
