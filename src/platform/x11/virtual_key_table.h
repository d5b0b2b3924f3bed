#pragma once

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <span>

#include "platform/x11/keycode_bits.h"

namespace tessarin {

// For each virtual-key code 0-255, the X keycodes of the keys that produce it under the current
// keyboard mapping. Built from every key symbol a key carries (all groups and levels), so a
// keypad key answers to its code whatever the NumLock state.
class VirtualKeyTable {
  public:
    // Reads the server's keyboard mapping; an empty table when it cannot be read.
    static VirtualKeyTable fromDisplay(Display* display);

    // keysyms holds keysymsPerKeycode symbols for each keycode from firstKeycode on, as
    // XGetKeyboardMapping returns them (NoSymbol where a level is empty).
    static VirtualKeyTable fromMapping(int firstKeycode, int keysymsPerKeycode,
                                       std::span<const KeySym> keysyms);

    const KeycodeBits& keycodes(std::uint16_t virtualKey) const { return keycodes_[virtualKey]; }
    bool hasKey(std::uint16_t virtualKey) const {
        return virtualKey < keycodes_.size() && !keycodes_[virtualKey].empty();
    }

  private:
    std::array<KeycodeBits, 256> keycodes_{};
};

}  // namespace tessarin
