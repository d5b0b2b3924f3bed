#pragma once

#include <cstdint>

namespace tessarin {

// Brings a window of ours forward for the user, who asked for it by starting the program again.
// X11: asks the window manager as a pager does (_NET_ACTIVE_WINDOW, source 2), which managers
// honour where they keep programs from taking the focus by themselves; it de-iconifies the
// window too. Windows: SetForegroundWindow, which the starting process has allowed us
// (AllowSetForegroundWindow). Does nothing elsewhere (Wayland: see activation_token.h).
void activateWindowForUser(std::uintptr_t nativeWindow);

}  // namespace tessarin
