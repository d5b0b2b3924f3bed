// GoogleTest before Xlib, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/virtual_keys.h"
#include "platform/x11/virtual_key_table.h"

#include <X11/keysym.h>

namespace tessarin {
namespace {

// Keycodes of the fake mapping start at 8, the lowest keycode X allows.
constexpr int kFirstKeycode = 8;
constexpr int kPerKeycode = 4;  // group 1 levels 1-2, group 2 levels 1-2

// One row per keycode from kFirstKeycode on; short rows are padded with NoSymbol.
using Keymap = std::vector<std::vector<KeySym>>;

// Flattens the rows into the layout fromMapping takes, kPerKeycode symbols per keycode starting at
// kFirstKeycode, so row i describes keycode 8 + i; for example {{XK_g, XK_G}} becomes g, G,
// NoSymbol, NoSymbol for keycode 8.
VirtualKeyTable tableFor(const Keymap& keymap) {
    std::vector<KeySym> flat;
    for (const auto& row : keymap) {
        for (int level = 0; level < kPerKeycode; ++level) {
            flat.push_back(level < static_cast<int>(row.size()) ? row[level] : NoSymbol);
        }
    }
    return VirtualKeyTable::fromMapping(kFirstKeycode, kPerKeycode, flat);
}

// Probes each keycode 0-255 with a one-bit KeycodeBits and keeps those that the virtual key's
// keycodes intersect, turning the table's answer into a plain set; a virtual key the table lacks
// yields an empty set without calling keycodes.
std::set<unsigned> keycodesOf(const VirtualKeyTable& table, std::uint16_t virtualKey) {
    std::set<unsigned> found;
    for (unsigned keycode = 0; keycode < 256; ++keycode) {
        KeycodeBits one;
        one.add(keycode);
        if (table.hasKey(virtualKey) && table.keycodes(virtualKey).intersects(one)) {
            found.insert(keycode);
        }
    }
    return found;
}

struct Case {
    std::string name;
    Keymap keymap;  // keycode 8 is the first row
    std::uint16_t virtualKey;
    std::set<unsigned> keycodes;
};

TEST(VirtualKeyTable, KeysFoundByEverySymbolTheyCarry) {
    // Expected keycodes count rows from 8: in "letter only at level 2" the second row is keycode
    // 9, and G sits at level 2 there, so the answer is {9}, not the Cyrillic key's level 1.
    const std::vector<Case> cases = {
        {"lower-case letter", {{XK_g, XK_G}}, 'G', {8}},
        {"letter only at level 2", {{XK_1, XK_exclam}, {XK_Cyrillic_pe, XK_G}}, 'G', {9}},
        {"digit at level 2 (French row)", {{XK_ampersand, XK_1}}, '1', {8}},
        {"keypad 7, NumLock off symbol first", {{XK_KP_Home, XK_KP_7}}, 0x67, {8}},
        {"keypad 0 carried as KP_Insert only", {{XK_KP_Insert}}, vk::numpad0, {8}},
        {"keypad decimal and delete",
         {{XK_KP_Delete, XK_KP_Decimal}, {XK_KP_Decimal}},
         0x6E,
         {8, 9}},
        {"keypad divide", {{XK_KP_Divide}}, 0x6F, {8}},
        {"F24", {{XK_F24}}, 0x87, {8}},
        {"either Ctrl", {{XK_Control_L}, {XK_a}, {XK_Control_R}}, vk::control, {8, 10}},
        {"either Alt, Meta beside it",
         {{XK_Alt_L, XK_Meta_L}, {XK_Alt_R, XK_Meta_R}},
         vk::menu,
         {8, 9}},
        {"AltGr is not Alt", {{XK_Alt_L, XK_Meta_L}, {XK_ISO_Level3_Shift}}, vk::menu, {8}},
        {"Mode_switch is not Alt", {{XK_Alt_L}, {XK_Mode_switch}}, vk::menu, {8}},
        {"a key that is AltGr in another group is not Alt",
         {{XK_Alt_L}, {XK_Alt_R, XK_Meta_R, XK_ISO_Level3_Shift}},
         vk::menu,
         {8}},
        {"Meta-only keys are Alt when no key carries Alt",
         {{XK_Meta_L}, {XK_Meta_R}},
         vk::menu,
         {8, 9}},
        {"a Meta key is not Alt beside real Alt keys", {{XK_Alt_L}, {XK_Meta_L}}, vk::menu, {8}},
        {"a symbol with no virtual key", {{XK_Shift_L}, {XK_space}}, vk::control, {}},
        {"a code with no key", {{XK_g}}, 0x07, {}},
        {"highest code", {{XK_g}}, 0xFF, {}},
    };
    // Each case builds its own table, so no mapping carries over to the next case.
    for (const auto& c : cases) {
        EXPECT_EQ(keycodesOf(tableFor(c.keymap), c.virtualKey), c.keycodes) << c.name;
    }
}

TEST(VirtualKeyTable, CodesBeyondTheTableHaveNoKey) {
    const auto table = tableFor({{XK_g}});
    EXPECT_FALSE(table.hasKey(0x100));
    EXPECT_FALSE(table.hasKey(0x147));
    EXPECT_FALSE(table.hasKey(0xFFFF));
}

TEST(VirtualKeyTable, BrokenMappingGivesAnEmptyTable) {
    const std::vector<KeySym> keysyms = {XK_g, XK_G};
    // A count of zero symbols per keycode describes no keycode, so even G, whose symbols are
    // present, must be absent from the table.
    const auto table = VirtualKeyTable::fromMapping(kFirstKeycode, 0, keysyms);
    EXPECT_FALSE(table.hasKey('G'));
}

}  // namespace
}  // namespace tessarin
