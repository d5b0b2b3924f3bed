// The mark-up section of the settings file: read as outside input, written only where it
// differs from the defaults, and the program's other sections and foreign lines left as they
// are.
#include "settings/markup_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/ini_file.h"

namespace tessarin {
namespace {

TEST(MarkupSettings, ReadsValuesAsOutsideInput) {
    const MarkupSettings defaults;
    struct Case {
        const char* name;
        const char* file;
        MarkupSettings want;
    } cases[] = {
        {"no section", "[framing]\nmagnifier=always\n", defaults},
        {"every value", "[Markup]\ncolor=#1e88E5\nwidth=12\ntextSize=40\n", {0xFF1E88E5, 12, 40}},
        {"section and keys in any case, blanks around",
         "[markup]\nCOLOR = #000000 \nWidth= 7\n",
         {0xFF000000, 7, defaults.textSize}},
        {"numbers out of range are brought into it",
         "[Markup]\nwidth=0\ntextSize=9999\n",
         {defaults.color, kMinMarkWidth, kMaxTextSize}},
        {"malformed values give the defaults", "[Markup]\ncolor=red\nwidth=-3\ntextSize=12px\n",
         defaults},
        {"a colour with alpha is not ours", "[Markup]\ncolor=#801E88E5\n", defaults},
        {"an over-long number", "[Markup]\nwidth=00004\n", defaults},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readMarkupSettings(IniFile(c.file)), c.want) << c.name;
    }
}

TEST(MarkupSettings, WritesItsOwnSectionAndKeepsEverythingElse) {
    const std::string before =
        "; the user's own note\r\n[WakuIro]\r\nIro=-16776961\r\n[framing]\r\nmagnifier=always\r\n"
        "foreign=kept\r\n";
    IniFile ini(before);
    // Defaults add nothing.
    writeMarkupSettings(ini, MarkupSettings());
    EXPECT_EQ(ini.bytes(), before);

    const MarkupSettings chosen{0xFF43A047, 9, 30};
    writeMarkupSettings(ini, chosen);
    EXPECT_EQ(ini.bytes(), before + "[Markup]\r\ncolor=#43A047\r\nwidth=9\r\ntextSize=30\r\n");
    EXPECT_EQ(readMarkupSettings(ini), chosen);

    // Back to a default: the key that is there is rewritten, not left with the old value.
    writeMarkupSettings(ini, MarkupSettings());
    EXPECT_EQ(readMarkupSettings(ini), MarkupSettings());
    EXPECT_EQ(ini.readString("framing", "foreign"), "kept");
    EXPECT_EQ(ini.bytes().substr(0, before.size()), before);
}

}  // namespace
}  // namespace tessarin
