#pragma once

#include <cstdint>

namespace tessarin {

// 32-bit colour: alpha in the top byte, then red, green, blue (0xFF0000FF is opaque blue).
using TAlphaColor = std::uint32_t;

}  // namespace tessarin
