/*
 * Parses, formats, reads and writes the two [framing] settings through IniFile and keeps them in
 * two globals; malformed text falls back to a default instead of failing.
 */
#include "settings/framing_settings.h"

#include <array>
#include <charconv>

#include "settings/ini_file.h"

namespace tessarin {

// The defaults, which also stand for keys that readFramingSettings does not find.
MagnifierMode magnifierMode = MagnifierMode::WhileDragging;
std::optional<StoredRegion> lastRegion;

namespace {

constexpr std::string_view kSection = "framing";
constexpr std::string_view kMagnifierKey = "magnifier";
constexpr std::string_view kLastRegionKey = "lastRegion";
constexpr std::string_view kAlways = "always";
constexpr std::string_view kWhileDragging = "drag";
constexpr std::string_view kBlanks = " \t";

// A decimal number of at most seven digits, blanks around it allowed.
std::optional<std::int32_t> numberOf(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
    // The text must be digits only, so no sign passes and each number is at least 0; seven digits
    // top out at 9999999, which fits std::int32_t.
    if (text.empty() || text.size() > 7) return std::nullopt;
    for (const char ch : text)
        if (ch < '0' || ch > '9') return std::nullopt;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Only a is lowered, so b must already be lower case, as kAlways is: "ALWAYS" matches it.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<StoredRegion> parseStoredRegion(std::string_view text) {
    std::array<std::int32_t, 4> v{};
    // Each of the first three numbers must end at a comma and the last must not: "1,2,3" fails at
    // the third number and "1,2,3,4,5" at the fourth.
    for (std::size_t i = 0; i < v.size(); ++i) {
        const std::size_t comma = text.find(',');
        const bool last = i + 1 == v.size();
        if (last != (comma == std::string_view::npos)) return std::nullopt;
        const std::optional<std::int32_t> n = numberOf(text.substr(0, comma));
        if (!n) return std::nullopt;
        v[i] = *n;
        text = last ? std::string_view() : text.substr(comma + 1);
    }
    const StoredRegion r{v[0], v[1], v[2], v[3]};
    // The subtraction keeps the check clear of overflow: left 65000 with width 600 fails, since
    // 65000 > 65536 - 600 = 64936, while width 536 ends exactly at kMaxRegionExtent and passes.
    if (r.width < 1 || r.height < 1 || r.left > kMaxRegionExtent - r.width ||
        r.top > kMaxRegionExtent - r.height)
        return std::nullopt;
    return r;
}

// This is the inverse of parseStoredRegion: {10, 20, 300, 200} gives "10,20,300,200".
std::string formatStoredRegion(const StoredRegion& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.width) +
           "," + std::to_string(r.height);
}

MagnifierMode parseMagnifierMode(std::string_view text) {
    return equalsIgnoringCase(text, kAlways) ? MagnifierMode::Always : MagnifierMode::WhileDragging;
}

void readFramingSettings(const IniFile& ini) {
    const std::optional<std::string> mode = ini.readString(kSection, kMagnifierKey);
    magnifierMode = mode ? parseMagnifierMode(*mode) : MagnifierMode::WhileDragging;
    const std::optional<std::string> region = ini.readString(kSection, kLastRegionKey);
    // A region that is present but malformed gives no region, the same as a missing key.
    lastRegion = region ? parseStoredRegion(*region) : std::nullopt;
}

void writeFramingSettings(IniFile& ini) {
    const bool always = magnifierMode == MagnifierMode::Always;
    if (always || ini.readString(kSection, kMagnifierKey))
        ini.writeString(kSection, kMagnifierKey, always ? kAlways : kWhileDragging);
    if (lastRegion) ini.writeString(kSection, kLastRegionKey, formatStoredRegion(*lastRegion));
}

}  // namespace tessarin
