/*
 * Moves and sizes a window to cover exactly the monitor MonitorFromWindow picks for it, the
 * nearest one when it touches none; a null handle or a failed query leaves it untouched.
 */
#include "platform/full_screen.h"
#include "platform/windows/win32.h"

namespace tessarin {

void coverMonitorExactly(std::uintptr_t nativeWindow) {
    HWND window = reinterpret_cast<HWND>(nativeWindow);
    if (!window) return;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    RECT now{};
    if (!GetWindowRect(window, &now)) return;
    const RECT& want = monitor.rcMonitor;
    if (EqualRect(&now, &want)) return;
    // Only position and size change: the z-order, the activation and the owner's order stay as
    // they are.
    SetWindowPos(window, nullptr, want.left, want.top, want.right - want.left,
                 want.bottom - want.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

}  // namespace tessarin
