#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessarin {

// UTF-8 text measured the way the Windows profile functions measure it: in UTF-16 code units.
// Bytes that do not form a valid UTF-8 sequence count as one unit each (a U+FFFD when decoded).

// The first UTF-16 code unit of the text: its first character, or that character's high
// surrogate when it lies above U+FFFF. 0 for an empty text.
std::uint16_t firstUtf16Unit(std::string_view text);

// The longest head of the text that holds at most maxUnits UTF-16 code units, never cutting a
// UTF-8 sequence or a surrogate pair in two.
std::string_view headOfUtf16Units(std::string_view text, std::size_t maxUnits);

}  // namespace tessarin
