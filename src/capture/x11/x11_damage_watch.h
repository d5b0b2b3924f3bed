#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include <memory>

#include "capture/desktop_rect.h"

namespace tessarin {

// Tells whether anything was drawn inside one rectangle of the root window, from the server's
// damage reports. Reports come at level NonEmpty (one event until the damage is taken), so an
// instance that is never asked holds at most one pending event.
class X11DamageWatch {
  public:
    // Nothing when the server lacks DAMAGE or XFIXES 2.
    static std::unique_ptr<X11DamageWatch> create(Display* display, const DesktopRect& area);
    ~X11DamageWatch();
    X11DamageWatch(const X11DamageWatch&) = delete;
    X11DamageWatch& operator=(const X11DamageWatch&) = delete;

    // True when the area was drawn on since the last call; never blocks.
    bool takeChanged();

  private:
    X11DamageWatch(Display* display, const DesktopRect& area) : display_(display), area_(area) {}

    Display* display_;
    DesktopRect area_;
    int notifyEvent_ = 0;
    Damage damage_ = 0;
    XserverRegion region_ = 0;
};

}  // namespace tessarin
