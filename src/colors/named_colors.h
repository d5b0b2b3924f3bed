#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "colors/color.h"

namespace tessarin {

// One entry of the colour list behind the program's colour combo boxes.
struct NamedColor {
    std::string_view name;  // keyword with an initial capital, e.g. "Aliceblue"
    TAlphaColor color;
};

inline constexpr std::size_t kNamedColorCount = 148;
inline constexpr int kNullColorIndex = 147;  // "Null", 0x00000000, the last entry

// The 147 CSS colour keywords in alphabetical order, then "Null".
const std::array<NamedColor, kNamedColorCount>& namedColors();

// The lowest index whose colour is `color`, or -1 when no entry has it.
int namedColorIndexOf(TAlphaColor color);

}  // namespace tessarin
