#pragma once

#include "capture/window_list.h"

namespace tessarin {

// The top-level windows in Z order (EnumWindows), as the desktop shows them: visible, not
// minimised, not cloaked (windows of other virtual desktops and suspended store apps are
// cloaked), and not the shell's desktop window. Each rectangle is DWM's extended frame bounds,
// the frame as drawn without the invisible resize borders of Windows 10 and 11; where DWM does
// not answer, the window's rectangle. The program is per-monitor DPI aware, so both are in
// device pixels.
class WindowsWindowList : public WindowList {
  public:
    std::vector<DesktopRect> topLevelWindows(std::uintptr_t ownWindow) override;
};

}  // namespace tessarin
