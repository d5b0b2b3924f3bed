#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "capture/window_list.h"

namespace tessarin {

struct XcbDisconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using XcbConnectionPtr = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

// The windows of an X screen as it shows them. The root window's children are the top-level
// windows in stacking order, and under a reparenting window manager each is the frame that
// holds a program's window with its title bar and borders. Where a window manager lists the
// windows it manages (_NET_CLIENT_LIST), only the frames of those count: its own helper windows,
// a compositor's overlay and the desktop's background window stay out. Client-side decorated
// windows lose the shadow margins they announce (_GTK_FRAME_EXTENTS).
class X11WindowList : public WindowList {
  public:
    // Nothing when no X server answers at DISPLAY.
    static std::unique_ptr<X11WindowList> open();

    std::vector<DesktopRect> topLevelWindows(std::uintptr_t ownWindow) override;

  private:
    X11WindowList(XcbConnectionPtr connection, xcb_window_t root);

    XcbConnectionPtr connection_;
    xcb_window_t root_;
};

}  // namespace tessarin
