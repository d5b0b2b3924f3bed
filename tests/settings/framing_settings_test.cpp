// The framing helpers' section of the settings file: the last region read as outside input,
// the magnifier choice, and the program's other sections and foreign lines left as they are.
#include "settings/framing_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "settings/settings.h"
#include "settings_temp_dir.h"

namespace tessarin {

// Lets GoogleTest print a StoredRegion in failure messages as width x height + left + top, so the
// first case below shows as 300x200+10+20.
void PrintTo(const StoredRegion& r, std::ostream* os) {
    *os << r.width << "x" << r.height << "+" << r.left << "+" << r.top;
}

namespace {

// A region is four unsigned decimals split by commas, with blanks and tabs allowed around each; a
// sign, hex, a fraction, an empty field, or a third or fifth field is refused. Width and height
// must be at least 1. An edge may reach 65536 but not pass it: left 65535 with width 1 ends at
// 65536 and passes, while width 2 ends at 65537 and fails.
TEST(StoredRegionText, OnlyFourBoundedNumbersMakeARegion) {
    struct Case {
        const char* text;
        std::optional<StoredRegion> want;
    } cases[] = {
        {"10,20,300,200", StoredRegion{10, 20, 300, 200}},
        {" 1 , 2 ,3,\t4 ", StoredRegion{1, 2, 3, 4}},
        {"0,0,1,1", StoredRegion{0, 0, 1, 1}},
        {"0,0,65536,65536", StoredRegion{0, 0, 65536, 65536}},
        {"65535,65535,1,1", StoredRegion{65535, 65535, 1, 1}},
        {"65535,0,2,1", std::nullopt},  // reaches past the largest screen
        {"0,0,0,10", std::nullopt},
        {"0,0,10,0", std::nullopt},
        {"-1,0,10,10", std::nullopt},
        {"+1,0,10,10", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1,2,3,4,5", std::nullopt},
        {"1,,3,4", std::nullopt},
        {"1,2,3,4,", std::nullopt},
        {"a,b,c,d", std::nullopt},
        {"0x10,0,1,1", std::nullopt},
        {"1.5,0,1,1", std::nullopt},
        {"99999999,0,1,1", std::nullopt},
        {"2147483647,2147483647,2147483647,2147483647", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseStoredRegion(c.text), c.want) << c.text;
    // Formatting gives the same comma form the parser takes, so a stored region reads back equal
    // to itself.
    const StoredRegion r{7, 8, 9, 10};
    EXPECT_EQ(formatStoredRegion(r), "7,8,9,10");
    EXPECT_EQ(parseStoredRegion(formatStoredRegion(r)), r);
}

using FramingSettingsFile = SettingsTempDir;

// File text in -> the two values -> the file after writing them back unchanged.
TEST_F(FramingSettingsFile, ReadsItsSectionAndKeepsEverythingElse) {
    constexpr char kOtherSections[] =
        "[waku]\ncolor=-16776961\n[kii]\nfontcolor=-10496\n[sKyMoj]\nchap=G\nmini=S\nclos=X\n";
    const std::string others = kOtherSections;
    struct Case {
        const char* name;
        std::string before;
        MagnifierMode mode;
        std::optional<StoredRegion> region;
        std::string after;
    } cases[] = {
        {"no section: nothing added", others, MagnifierMode::WhileDragging, std::nullopt, others},
        {"both keys", "[framing]\nmagnifier=always\nlastRegion=10,20,300,200\n" + others,
         MagnifierMode::Always, StoredRegion{10, 20, 300, 200},
         "[framing]\nmagnifier=always\nlastRegion=10,20,300,200\n" + others},
        {"names and words in any case",
         others + "[FRAMING]\nMagnifier=ALWAYS\nLASTREGION=1,2,3,4\n", MagnifierMode::Always,
         StoredRegion{1, 2, 3, 4}, others + "[FRAMING]\nMagnifier=always\nLASTREGION=1,2,3,4\n"},
        {"malformed region is left in the file, unknown choice reads as dragging",
         others + "[framing]\n; mine\nlastRegion=-5,0,10,10\nmagnifier=sometimes\n",
         MagnifierMode::WhileDragging, std::nullopt,
         others + "[framing]\n; mine\nlastRegion=-5,0,10,10\nmagnifier=drag\n"},
    };
    for (const Case& c : cases) {
        const auto ini = dir() / "Tessarin.ini";
        writeBytes(ini, c.before);
        // Both globals start at values no case expects, so a read that left either one alone would
        // fail. With no [framing] section, the read sets WhileDragging and no region.
        magnifierMode = MagnifierMode::Always;
        lastRegion = StoredRegion{1, 1, 1, 1};
        readSettingsFile(ini);
        EXPECT_EQ(magnifierMode, c.mode) << c.name;
        EXPECT_EQ(lastRegion, c.region) << c.name;
        // Writing the read values back leaves a missing section missing. It also leaves a
        // malformed lastRegion line as it was, since no region was read. The magnifier word is
        // rewritten in lower case, so sometimes becomes drag, while the key keeps its own
        // spelling.
        writeSettingsFile(ini);
        EXPECT_EQ(readBytes(ini), c.after) << c.name;
    }
}

TEST_F(FramingSettingsFile, NewValuesGoToTheirOwnSectionAtTheEnd) {
    const auto ini = dir() / "Tessarin.ini";
    // The write adds the missing mini and clos under sKyMoj, then appends the waku, kii and
    // framing sections at the end in that order, all with the file's CR LF.
    const std::string before = "; by hand\r\n[sKyMoj]\r\nchap=Q\r\n[other]\r\nk=v\r\n";
    writeBytes(ini, before);
    readSettingsFile(ini);
    magnifierMode = MagnifierMode::Always;
    // A region touching the right edge of a 1920-wide screen: 1917 + 3 = 1920.
    lastRegion = StoredRegion{1917, 0, 3, 1080};
    writeSettingsFile(ini);
    EXPECT_EQ(readBytes(ini),
              "; by hand\r\n[sKyMoj]\r\nchap=Q\r\nmini=S\r\nclos=X\r\n[other]\r\nk=v\r\n"
              "[waku]\r\ncolor=-16776961\r\n[kii]\r\nfontcolor=-10496\r\n"
              "[framing]\r\nmagnifier=always\r\nlastRegion=1917,0,3,1080\r\n");
    // Clearing the globals first shows that the values come back from the file, not from memory.
    magnifierMode = MagnifierMode::WhileDragging;
    lastRegion.reset();
    readSettingsFile(ini);
    EXPECT_EQ(magnifierMode, MagnifierMode::Always);
    EXPECT_EQ(lastRegion, (StoredRegion{1917, 0, 3, 1080}));
    // The globals are shared between tests, so they are put back to what a file without a
    // [framing] section reads as.
    magnifierMode = MagnifierMode::WhileDragging;
    lastRegion.reset();
}

}  // namespace
}  // namespace tessarin
