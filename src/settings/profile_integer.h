#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessarin {

// Integers in the settings file. Accepted: optional leading blanks, an optional "+" or "-",
// then decimal digits within the signed 32-bit range, or hexadecimal digits after "$", "x",
// "X", "0x" or "0X" with at most eight significant digits, taken as the 32-bit pattern (and
// negated after "-"). Nothing may follow the digits. Anything else gives no value.
std::optional<std::uint32_t> parseProfileInteger(std::string_view text);

// The written form: the 32 bits read as a signed integer, in decimal (0xFF0000FF -> -16776961).
std::string formatProfileInteger(std::uint32_t bits);

}  // namespace tessarin
