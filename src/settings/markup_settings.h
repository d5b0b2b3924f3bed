#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "colors/color.h"

namespace tessarin {

class IniFile;

// The mark-up choices kept between runs, in a section of their own ([Markup]) beside the
// program's other sections, which they never touch:
//   color=#RRGGBB   the colour of new marks
//   width=N         the stroke width in picture pixels, 1 to 64
//   textSize=N      the pixel size of text and step numbers, 8 to 200
struct MarkupSettings {
    TAlphaColor color = 0xFFE53935;  // the palette's red
    int width = 4;
    int textSize = 24;
    friend bool operator==(const MarkupSettings&, const MarkupSettings&) = default;
};

// The choices in force: read with the other settings at start, written with them.
extern MarkupSettings markupSettings;

inline constexpr int kMinMarkWidth = 1;
inline constexpr int kMaxMarkWidth = 64;
inline constexpr int kMinTextSize = 8;
inline constexpr int kMaxTextSize = 200;

// "#RRGGBB" (hex digits in either case, blanks around allowed) as an opaque colour; anything
// else gives nothing: the file is outside input.
std::optional<TAlphaColor> parseMarkupColor(std::string_view text);
std::string formatMarkupColor(TAlphaColor color);

// The values of the file's [Markup] section; the default for a value missing or malformed, a
// number outside its range brought to the nearest end of it.
MarkupSettings readMarkupSettings(const IniFile& ini);

// The values into the file. A key is written when its value is not the default or the file
// has the key already, so a file holds no [Markup] section until a choice was changed.
void writeMarkupSettings(IniFile& ini, const MarkupSettings& settings);

}  // namespace tessarin
