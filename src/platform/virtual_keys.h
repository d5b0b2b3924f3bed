#pragma once

#include <cstdint>

// Windows virtual-key codes that the program names; a letter's code is its upper-case character.
namespace tessarin::vk {

inline constexpr std::uint16_t control = 0x11;  // either Ctrl key
inline constexpr std::uint16_t menu = 0x12;     // either Alt key
inline constexpr std::uint16_t numpad0 = 0x60;  // numeric keypad 0, up to 0x69 for 9
inline constexpr std::uint16_t f1 = 0x70;       // F1, up to 0x87 for F24

}  // namespace tessarin::vk
