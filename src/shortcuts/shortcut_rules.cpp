/*
 * Reports which of the three action keys are held along with both Ctrl and Alt; if either modifier
 * is up, every entry stays false.
 */
#include "shortcuts/shortcut_rules.h"

#include "platform/key_state.h"

namespace tessarin {

std::array<bool, 3> heldShortcuts(const KeyState& keys, const std::array<std::uint16_t, 3>& codes) {
    std::array<bool, 3> held{};
    if (!keys.isDown(kVkControl) || !keys.isDown(kVkMenu)) return held;
    for (std::size_t i = 0; i < codes.size(); ++i) held[i] = keys.isDown(codes[i]);
    return held;
}

}  // namespace tessarin
