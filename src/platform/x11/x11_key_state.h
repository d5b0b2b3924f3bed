#pragma once

#include "platform/key_state.h"
#include "platform/x11/keycode_bits.h"
#include "platform/x11/virtual_key_table.h"
#include "platform/x11/x_display.h"

namespace tessarin {

// Key state over X11: refresh() takes one XQueryKeymap snapshot (one round trip) on a
// connection of our own; isDown() tests it against the keycodes of the virtual key, resolved
// when the object is made and again whenever the server announces a new keyboard mapping.
// XQueryKeymap sees the whole X server's keyboard, whichever client has the focus; under
// Wayland it sees only keys sent to X clients, so there the shortcuts work only while an
// X window has the focus.
class X11KeyState final : public KeyState {
  public:
    explicit X11KeyState(XDisplayPtr display);

    void refresh() override;
    bool isDown(std::uint16_t virtualKey) const override;

  private:
    void followMappingChanges();

    XDisplayPtr display_;
    VirtualKeyTable table_;
    KeycodeBits held_;
    int xkbEventBase_ = -1;  // event type of XKB events on this connection, -1 without XKB
};

}  // namespace tessarin
