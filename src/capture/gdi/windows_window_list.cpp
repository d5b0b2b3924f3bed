/*
 * Walks EnumWindows with a record carrying the program's own window and the shell window to skip,
 * collecting each remaining window's rectangle in the order enumerated.
 */
#include "capture/gdi/windows_window_list.h"

#include <windows.h>

#include <dwmapi.h>

namespace tessarin {

namespace {

struct Walk {
    HWND own;
    HWND shell;
    std::vector<DesktopRect> windows;
};

BOOL CALLBACK addWindow(HWND window, LPARAM data) {
    Walk& walk = *reinterpret_cast<Walk*>(data);
    if (window == walk.own || window == walk.shell) return TRUE;
    if (!IsWindowVisible(window) || IsIconic(window)) return TRUE;
    DWORD cloaked = 0;
    // A window whose cloak attribute cannot be read counts as not cloaked.
    if (SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) &&
        cloaked != 0)
        return TRUE;
    RECT r{};
    // Frame bounds first; GetWindowRect only when DWM fails, and a window with neither is skipped.
    if (FAILED(DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &r, sizeof r)) &&
        !GetWindowRect(window, &r))
        return TRUE;
    // Empty or inverted rectangles are left out.
    if (r.right > r.left && r.bottom > r.top)
        walk.windows.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top});
    return TRUE;
}

}  // namespace

std::vector<DesktopRect> WindowsWindowList::topLevelWindows(std::uintptr_t ownWindow) {
    Walk walk{reinterpret_cast<HWND>(ownWindow), GetShellWindow(), {}};
    EnumWindows(addWindow, reinterpret_cast<LPARAM>(&walk));
    return std::move(walk.windows);
}

}  // namespace tessarin
