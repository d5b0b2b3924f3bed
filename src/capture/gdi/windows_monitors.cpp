/*
 * Asks Windows for its monitors. listWindowsMonitors gathers every monitor EnumDisplayMonitors
 * reports into primary and other lists, joins them with the primary first and numbers the result;
 * windowsDisplayIdentity looks up the single monitor under a display's top-left and hands it, or
 * nothing, to identifyDisplay.
 */
#include "capture/gdi/windows_monitors.h"

#include <windows.h>

#include <cstdint>
#include <optional>

namespace tessarin {
namespace {

DesktopRect desktopRect(const RECT& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// The handle's bits as an integer, the form the entry stores.
std::uintptr_t handleValue(HMONITOR monitor) {
    return reinterpret_cast<std::uintptr_t>(monitor);
}

struct MonitorList {
    std::vector<OutputEntry> primary;
    std::vector<OutputEntry> others;
};

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto& list = *reinterpret_cast<MonitorList*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // A monitor whose info cannot be read is skipped; returning TRUE keeps the enumeration going.
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    const OutputEntry entry{handleValue(monitor), desktopRect(info.rcMonitor), 0, 0};
    ((info.dwFlags & MONITORINFOF_PRIMARY) ? list.primary : list.others).push_back(entry);
    return TRUE;
}

}  // namespace

DisplayIdentity windowsDisplayIdentity(int index, const DesktopRect& displayRect) {
    std::optional<OutputEntry> atTopLeft;
    const HMONITOR monitor =
        MonitorFromPoint(POINT{displayRect.left, displayRect.top}, MONITOR_DEFAULTTONULL);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor && GetMonitorInfoW(monitor, &info))
        atTopLeft = OutputEntry{handleValue(monitor), desktopRect(info.rcMonitor), 0, 0};
    return identifyDisplay(index, displayRect, atTopLeft);
}

std::vector<OutputEntry> listWindowsMonitors() {
    MonitorList list;
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&list));
    list.primary.insert(list.primary.end(), list.others.begin(), list.others.end());
    // E.g. primary B with others A and C become B=0, A=1, C=2.
    for (std::size_t i = 0; i < list.primary.size(); ++i)
        list.primary[i].number = static_cast<int>(i);
    return list.primary;
}

}  // namespace tessarin
