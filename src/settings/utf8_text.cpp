#include "settings/utf8_text.h"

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
    // Lead byte patterns of 2-, 3- and 4-byte sequences: length, payload bits, smallest value.
    struct Form {
        unsigned char mask, pattern;
        std::size_t length;
        char32_t minimum;
    };
    constexpr Form kForms[] = {
        {0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
    const Form* form = nullptr;
    for (const Form& f : kForms) {
        if ((b0 & f.mask) == f.pattern) form = &f;
    }
    if (!form) return {0xFFFD, 1};
    const std::size_t length = form->length;
    char32_t cp = b0 & static_cast<unsigned char>(~form->mask);
    if (s.size() - pos < length) return {0xFFFD, 1};
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if (!isContinuation(b)) return {0xFFFD, 1};
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < form->minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0xFFFD, 1};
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
