#pragma once

#include <array>
#include <cstdint>

namespace tessarin {

class KeyState;

inline constexpr std::uint16_t kVkControl = 0x11;
inline constexpr std::uint16_t kVkMenu = 0x12;

// Which of the three shortcuts (capture, minimise, close) are held in the key state's current
// snapshot: [Ctrl] and [Alt] both down, and the action's key. Shift and others play no part.
std::array<bool, 3> heldShortcuts(const KeyState& keys, const std::array<std::uint16_t, 3>& codes);

}  // namespace tessarin
