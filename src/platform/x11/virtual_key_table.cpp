/*
 * Builds the virtual-key-to-keycode table from the server's keyboard mapping: every symbol of
 * every key goes through virtualKeyForKeysym, and the key's keycode is added under the code that
 * comes back. AltGr keys are kept out of Alt and Meta, and when no key carries Alt, the Meta keys
 * stand in for it.
 */
#include "platform/x11/virtual_key_table.h"

#include <X11/keysym.h>

#include <algorithm>
#include <memory>

#include "platform/virtual_keys.h"
#include "platform/x11/keysym_virtual_key.h"

namespace tessarin {
namespace {

// Frees the keysym array that XGetKeyboardMapping allocates, on every return path.
struct XFreeDeleter {
    void operator()(void* data) const { XFree(data); }
};

bool isAltGr(KeySym keysym) {
    return keysym == XK_ISO_Level3_Shift || keysym == XK_Mode_switch;
}
bool isAlt(KeySym keysym) {
    return keysym == XK_Alt_L || keysym == XK_Alt_R;
}
bool isMeta(KeySym keysym) {
    return keysym == XK_Meta_L || keysym == XK_Meta_R;
}

}  // namespace

VirtualKeyTable VirtualKeyTable::fromDisplay(Display* display) {
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    int perKeycode = 0;
    std::unique_ptr<KeySym, XFreeDeleter> keysyms(XGetKeyboardMapping(
        display, static_cast<KeyCode>(minKeycode), maxKeycode - minKeycode + 1, &perKeycode));
    if (!keysyms || perKeycode <= 0) return {};
    // The reply holds perKeycode symbols for each keycode in the range: keycodes 8-255 with 7 per
    // key give 248 * 7 = 1736 symbols.
    const auto count = static_cast<std::size_t>(maxKeycode - minKeycode + 1) *
                       static_cast<std::size_t>(perKeycode);
    return fromMapping(minKeycode, perKeycode, std::span<const KeySym>(keysyms.get(), count));
}

VirtualKeyTable VirtualKeyTable::fromMapping(int firstKeycode, int keysymsPerKeycode,
                                             std::span<const KeySym> keysyms) {
    VirtualKeyTable table;
    if (keysymsPerKeycode <= 0) return table;
    const auto per = static_cast<std::size_t>(keysymsPerKeycode);
    KeycodeBits metaKeys;
    bool anyAlt = false;
    // Only whole keys are read, so a tail shorter than per symbols is ignored; KeycodeBits::add
    // drops keycodes above 255.
    for (std::size_t i = 0; i + per <= keysyms.size(); i += per) {
        const auto keycode = static_cast<unsigned>(firstKeycode) + static_cast<unsigned>(i / per);
        const auto key = keysyms.subspan(i, per);
        // AltGr types characters on Windows as on X; a key that is AltGr in any group is not Alt.
        const bool altGr = std::any_of(key.begin(), key.end(), isAltGr);
        for (KeySym keysym : key) {
            if (isMeta(keysym) && !altGr) metaKeys.add(keycode);
            // An Alt symbol on an AltGr key neither maps to vk::menu nor counts towards anyAlt.
            if (isAlt(keysym) && altGr) continue;
            anyAlt = anyAlt || isAlt(keysym);
            if (const std::uint16_t virtualKey = virtualKeyForKeysym(keysym)) {
                table.keycodes_[virtualKey].add(keycode);
            }
        }
    }
    // Keymaps whose Alt keys send only Meta (no key carries Alt_L or Alt_R) still have an Alt.
    if (!anyAlt) table.keycodes_[vk::menu] = metaKeys;
    return table;
}

}  // namespace tessarin
