#pragma once

#include <X11/X.h>

#include <cstdint>

namespace tessarin {

// The Windows virtual-key code of the key that carries this X key symbol, 0 when the symbol
// stands for no key the shortcuts can name. Letters A-Z (either case), digits, the numeric
// keypad in both its NumLock states, F1-F24, Control_L/R and Alt_L/R. Meta and AltGr
// (ISO_Level3_Shift, Mode_switch) are left to the caller, which knows the whole key.
std::uint16_t virtualKeyForKeysym(KeySym keysym);

}  // namespace tessarin
