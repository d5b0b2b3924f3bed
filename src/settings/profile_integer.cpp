/*
 * Parses the settings file's integers into 32-bit patterns and writes them back as signed decimal.
 * parseProfileInteger drops leading blanks and one sign, then chooses hex or decimal by the
 * prefix. It negates the magnitude in unsigned arithmetic. formatProfileInteger reads the bits as
 * int32_t, so a value read as hex is written back in decimal.
 */
#include "settings/profile_integer.h"

namespace tessarin {

namespace {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::uint32_t> parseHex(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (const char c : digits) {
        const int d = hexDigitValue(c);
        if (d < 0) return std::nullopt;
        // Leading zeros are not counted, so "00000000FF" is accepted while "123456789" (nine
        // digits) is refused; at most eight counted digits means the shift never loses bits.
        if (significant > 0 || d != 0) ++significant;
        if (significant > 8) return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return value;
}

// The magnitude of a decimal number, or nothing when it passes 2^31 (the largest magnitude
// that either sign allows).
std::optional<std::uint32_t> parseDecimalMagnitude(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    constexpr std::uint64_t kLimit = 0x80000000u;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after every digit, so value stays at most 2^31 before the next multiply and
        // cannot overflow.
        if (value > kLimit) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::uint32_t> parseProfileInteger(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::optional<std::uint32_t> magnitude;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        magnitude = parseHex(text.substr(2));
    } else if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
        magnitude = parseHex(text.substr(1));
    } else {
        magnitude = parseDecimalMagnitude(text);
        // 2^31 is allowed only with '-': "-2147483648" gives 0x80000000, while "2147483648" gives
        // nothing.
        if (magnitude && !negative && *magnitude > 0x7FFFFFFFu) return std::nullopt;
    }
    if (!magnitude) return std::nullopt;
    // Two's complement negation of the 32-bit pattern, done in unsigned arithmetic.
    return negative ? 0u - *magnitude : *magnitude;
}

std::string formatProfileInteger(std::uint32_t bits) {
    // 0xFFFFD700 reads as -10496.
    return std::to_string(static_cast<std::int32_t>(bits));
}

}  // namespace tessarin
