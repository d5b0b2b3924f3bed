/*
 * Checks the named-colour table and its reverse lookup. The table holds 147 keyword entries, then
 * a transparent Null entry as the last entry. Each keyword is opaque, has a capital only on its
 * first letter and sorts alphabetically without regard to case. namedColorIndexOf returns the
 * first index whose colour matches all 32 bits, or -1.
 */
#include "colors/named_colors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

namespace tessarin {
namespace {

TEST(NamedColors, TableHasTheKeywordsInOrderThenNull) {
    const auto& colors = namedColors();
    // 147 keywords plus the trailing Null entry.
    ASSERT_EQ(colors.size(), 148u);
    struct Anchor {
        std::size_t index;
        std::string_view name;
        TAlphaColor color;
    };
    for (const Anchor& a : {Anchor{0, "Aliceblue", 0xFFF0F8FF}, Anchor{9, "Blue", 0xFF0000FF},
                            Anchor{51, "Gold", 0xFFFFD700}, Anchor{146, "Yellowgreen", 0xFF9ACD32},
                            Anchor{147, "Null", 0x00000000}}) {
        EXPECT_EQ(colors[a.index].name, a.name) << a.index;
        EXPECT_EQ(colors[a.index].color, a.color) << a.name;
    }
    std::set<std::string_view> names;
    std::string previous;
    // Stops before index 147, so Null, whose alpha is zero, is kept out of the opacity, capital
    // and order checks.
    for (std::size_t i = 0; i < 147; ++i) {
        const std::string_view name = colors[i].name;
        names.insert(name);
        EXPECT_EQ(colors[i].color >> 24, 0xFFu) << name;
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(name[0]))) << name;
        std::string lower(name);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_EQ(lower.substr(1), name.substr(1)) << "only the first letter is a capital";
        // Comparing lower-cased names makes the order case-insensitive; previous starts empty, so
        // the first name always passes.
        EXPECT_LT(previous, lower) << "alphabetical order at " << name;
        previous = lower;
    }
    EXPECT_EQ(names.size(), 147u);
}

TEST(NamedColors, LookupGivesTheLowestIndexOrNone) {
    struct Case {
        TAlphaColor color;
        int index;
    };
    // Colours listed under two names map to the earlier one, e.g. 0xFF00FFFF gives Aqua (2), not
    // Cyan (20); the alpha byte is part of the match.
    for (const Case& c : {Case{0xFF00FFFF, 2} /* Aqua before Cyan */,
                          Case{0xFFFF00FF, 48} /* Fuchsia before Magenta */,
                          Case{0xFF808080, 53} /* Gray before Grey */, Case{0xFF0000FF, 9},
                          Case{0xFF9ACD32, 146}, Case{0x00000000, 147}, Case{0x12345678, -1},
                          Case{0x000000FF, -1} /* blue's RGB without alpha */}) {
        EXPECT_EQ(namedColorIndexOf(c.color), c.index) << std::hex << c.color;
    }
    EXPECT_EQ(namedColors()[20].name, "Cyan");
    EXPECT_EQ(namedColors()[2].name, "Aqua");
}

}  // namespace
}  // namespace tessarin
