#include "main_window/utf8_text.h"

namespace tessarin {

namespace {

struct Utf8Char {
    char32_t codePoint;  // U+FFFD for an invalid byte
    std::size_t length;  // bytes taken from the text
};

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Strict decoding: overlong forms, surrogates and values above U+10FFFF are invalid, and an
// invalid sequence takes a single byte so that decoding resumes at the next one.
Utf8Char decodeAt(std::string_view s, std::size_t pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2, cp = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, cp = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, cp = b0 & 0x07, minimum = 0x10000;
    } else {
        return {0xFFFD, 1};
    }
    if (s.size() - pos < length) return {0xFFFD, 1};
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if (!isContinuation(b)) return {0xFFFD, 1};
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0xFFFD, 1};
    return {cp, length};
}

}  // namespace

std::uint16_t firstUtf16Unit(std::string_view text) {
    if (text.empty()) return 0;
    const char32_t cp = decodeAt(text, 0).codePoint;
    if (cp >= 0x10000) return static_cast<std::uint16_t>(0xD800 + ((cp - 0x10000) >> 10));
    return static_cast<std::uint16_t>(cp);
}

std::string_view headOfUtf16Units(std::string_view text, std::size_t maxUnits) {
    std::size_t pos = 0;
    std::size_t units = 0;
    while (pos < text.size()) {
        const Utf8Char c = decodeAt(text, pos);
        const std::size_t charUnits = c.codePoint >= 0x10000 ? 2 : 1;
        if (units + charUnits > maxUnits) break;
        units += charUnits;
        pos += c.length;
    }
    return text.substr(0, pos);
}

}  // namespace tessarin
