/*
 * Maps an X key symbol to a virtual-key code, first by contiguous ranges and then by a switch for
 * keypad keys, keypad operators and modifiers; any other symbol gives 0.
 */
#include "platform/x11/keysym_virtual_key.h"

#include <X11/keysym.h>

#include "platform/virtual_keys.h"

namespace tessarin {

std::uint16_t virtualKeyForKeysym(KeySym keysym) {
    // Either case gives the same code: XK_c and XK_C both give 0x41 + 2 = 0x43.
    if (keysym >= XK_A && keysym <= XK_Z) return static_cast<std::uint16_t>(0x41 + keysym - XK_A);
    if (keysym >= XK_a && keysym <= XK_z) return static_cast<std::uint16_t>(0x41 + keysym - XK_a);
    if (keysym >= XK_0 && keysym <= XK_9) return static_cast<std::uint16_t>(0x30 + keysym - XK_0);
    // The ranges rely on both the X symbols and the vk codes running consecutively: XK_KP_7 gives
    // vk::numpad0 + 7, and XK_F3 gives vk::f1 + 2.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
        return static_cast<std::uint16_t>(vk::numpad0 + keysym - XK_KP_0);
    }
    if (keysym >= XK_F1 && keysym <= XK_F24) {
        return static_cast<std::uint16_t>(vk::f1 + keysym - XK_F1);
    }
    switch (keysym) {
        // The keypad's digit keys with NumLock off are the same keys.
        case XK_KP_Insert:
            return vk::numpad0;
        case XK_KP_End:
            return vk::numpad0 + 1;
        case XK_KP_Down:
            return vk::numpad0 + 2;
        case XK_KP_Next:
            return vk::numpad0 + 3;
        case XK_KP_Left:
            return vk::numpad0 + 4;
        case XK_KP_Begin:
            return vk::numpad0 + 5;
        case XK_KP_Right:
            return vk::numpad0 + 6;
        case XK_KP_Home:
            return vk::numpad0 + 7;
        case XK_KP_Up:
            return vk::numpad0 + 8;
        case XK_KP_Prior:
            return vk::numpad0 + 9;
        // The keypad operators get the fixed codes 0x6A to 0x6F in the order listed, with Decimal
        // and Delete sharing one code.
        case XK_KP_Multiply:
            return 0x6A;
        case XK_KP_Add:
            return 0x6B;
        case XK_KP_Separator:
            return 0x6C;
        case XK_KP_Subtract:
            return 0x6D;
        case XK_KP_Decimal:
        case XK_KP_Delete:
            return 0x6E;
        case XK_KP_Divide:
            return 0x6F;
        // Left and right variants fold into one code, so the keycodes of both sides end up under
        // that code.
        case XK_Control_L:
        case XK_Control_R:
            return vk::control;
        case XK_Alt_L:
        case XK_Alt_R:
            return vk::menu;
        default:
            return 0;
    }
}

}  // namespace tessarin
