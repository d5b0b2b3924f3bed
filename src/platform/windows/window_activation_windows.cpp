/*
 * Brings a window forward on Windows, restoring it first when minimised; a null handle does
 * nothing.
 */
#include "platform/window_activation.h"
#include "platform/windows/win32.h"

namespace tessarin {

void activateWindowForUser(std::uintptr_t nativeWindow) {
    HWND window = reinterpret_cast<HWND>(nativeWindow);
    if (!window) return;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
}

}  // namespace tessarin
