/*
 * Reads and writes the [Markup] section through IniFile. readMarkupSettings starts from the
 * struct's defaults and replaces a value only when the file holds a well-formed one, with numbers
 * clamped into their range. writeMarkupSettings writes a key only when its value differs from the
 * default or the key is already there. Colours travel as "#RRGGBB": parsing sets the alpha byte to
 * opaque, and formatting drops it. markupSettings is the one shared instance that both sides fill
 * and read.
 */
#include "settings/markup_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "settings/ini_file.h"

namespace tessarin {

MarkupSettings markupSettings;

namespace {

constexpr std::string_view kSection = "Markup";
constexpr std::string_view kColorKey = "color";
constexpr std::string_view kWidthKey = "width";
constexpr std::string_view kTextSizeKey = "textSize";
constexpr std::string_view kBlanks = " \t";

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    // Only reached when a non-blank exists, so find_last_not_of also succeeds: " 12 " gives first
    // 1, last 2, "12".
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A decimal number of at most four digits, brought into [lo, hi]; nothing when malformed.
std::optional<int> boundedNumberOf(std::string_view text, int lo, int hi) {
    text = trimmed(text);
    // The four-digit cap keeps from_chars far from int overflow and makes "12345" malformed rather
    // than clamped; "0300" for textSize gives 300, brought to 200.
    if (text.empty() || text.size() > 4) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars for int takes a leading '-', so "-5" is refused here and falls back to the
    // default instead of being clamped to lo.
    if (ec != std::errc() || end != text.data() + text.size() || text.front() == '-')
        return std::nullopt;
    return std::clamp(value, lo, hi);
}

int readNumber(const IniFile& ini, std::string_view key, int lo, int hi, int fallback) {
    const std::optional<std::string> text = ini.readString(kSection, key);
    if (!text) return fallback;
    return boundedNumberOf(*text, lo, hi).value_or(fallback);
}

void writeValue(IniFile& ini, std::string_view key, const std::string& value, bool isDefault) {
    // A key that is present but malformed still counts as present, so it is overwritten even with
    // the default: width=abc becomes width=4.
    if (!isDefault || ini.readString(kSection, key)) ini.writeString(kSection, key, value);
}

}  // namespace

std::optional<TAlphaColor> parseMarkupColor(std::string_view text) {
    text = trimmed(text);
    // One '#' plus exactly six hex digits; short forms such as "#F00" and any alpha digits are
    // refused.
    if (text.size() != 7 || text.front() != '#') return std::nullopt;
    std::uint32_t rgb = 0;
    for (const char ch : text.substr(1)) {
        int digit = 0;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        else
            return std::nullopt;
        // Six digits fill 24 bits: "#E53935" gives 0xE53935.
        rgb = rgb * 16 + std::uint32_t(digit);
    }
    return 0xFF000000u | rgb;
}

std::string formatMarkupColor(TAlphaColor color) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "#";
    // Six nibbles from bit 20 down to bit 0, in upper case; the alpha byte is never written, so
    // 0xFFE53935 gives "#E53935".
    for (int shift = 20; shift >= 0; shift -= 4) text += kDigits[(color >> shift) & 0xF];
    return text;
}

MarkupSettings readMarkupSettings(const IniFile& ini) {
    MarkupSettings s;
    if (const std::optional<std::string> color = ini.readString(kSection, kColorKey))
        s.color = parseMarkupColor(*color).value_or(s.color);
    s.width = readNumber(ini, kWidthKey, kMinMarkWidth, kMaxMarkWidth, s.width);
    s.textSize = readNumber(ini, kTextSizeKey, kMinTextSize, kMaxTextSize, s.textSize);
    return s;
}

void writeMarkupSettings(IniFile& ini, const MarkupSettings& s) {
    const MarkupSettings defaults;
    writeValue(ini, kColorKey, formatMarkupColor(s.color), s.color == defaults.color);
    writeValue(ini, kWidthKey, std::to_string(s.width), s.width == defaults.width);
    writeValue(ini, kTextSizeKey, std::to_string(s.textSize), s.textSize == defaults.textSize);
}

}  // namespace tessarin
