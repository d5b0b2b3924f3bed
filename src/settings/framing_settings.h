#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessarin {

class IniFile;

// The settings of capture mode's framing helpers, kept in a section of their own ([framing])
// beside the program's other sections, which they never touch:
//   magnifier=drag|always    the loupe shows while the mouse drags, or all the time
//   lastRegion=L,T,W,H       the last copied or saved region, in the picture's pixels from the
//                            monitor's top-left corner
// Read once at start and written with the other settings.

enum class MagnifierMode { WhileDragging, Always };

struct StoredRegion {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const StoredRegion&, const StoredRegion&) = default;
};

extern MagnifierMode magnifierMode;
extern std::optional<StoredRegion> lastRegion;

// A region side never reaches past this many pixels from the monitor's corner (X11 and DXGI
// screens stop well before); anything beyond is not a region this program wrote.
inline constexpr std::int32_t kMaxRegionExtent = 1 << 16;

// "L,T,W,H": four decimal numbers (blanks around each allowed), the left and top at least 0, the
// width and height at least 1, right and bottom within kMaxRegionExtent. Anything else gives no
// region: the file is outside input.
std::optional<StoredRegion> parseStoredRegion(std::string_view text);
std::string formatStoredRegion(const StoredRegion& region);

// "always" (any letter case) is Always; anything else, or nothing, WhileDragging.
MagnifierMode parseMagnifierMode(std::string_view text);

// The values from the file's [framing] section; the defaults for what is missing or malformed.
void readFramingSettings(const IniFile& ini);

// The values into the file. A key is written when its value is not the default or the file
// has the key already, so a file holds no [framing] section until a helper was used. A last
// region that could not be read stays in the file as it was until a new one replaces it.
void writeFramingSettings(IniFile& ini);

}  // namespace tessarin
