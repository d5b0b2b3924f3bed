// The INI reader and writer, the integer syntax and the UTF-8 length rules, all in memory.
#include <gtest/gtest.h>

#include <string>

#include "settings/ini_file.h"
#include "settings/profile_integer.h"
#include "settings/utf8_text.h"

namespace tessarin {
namespace {

// A decimal may carry one sign and must fit the signed 32-bit range; its two's-complement bits are
// kept, so -16776961 is 4294967296 - 16776961 = 0xFF0000FF. Hex is written with $, 0x or x in
// either case, may follow a minus, and is negated the same way, so -$1 is 0xFFFFFFFF; it takes at
// most eight significant digits. Leading blanks are skipped, trailing ones are not.
TEST(ProfileInteger, ParsesTheAcceptedFormsAndRejectsTheRest) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> expected;
    };
    const Case cases[] = {
        {"-16776961", 0xFF0000FFu},
        {"$FF0000FF", 0xFF0000FFu},
        {"0xff0000ff", 0xFF0000FFu},
        {"0XFF0000FF", 0xFF0000FFu},
        {"xFF", 0xFFu},
        {"XfF", 0xFFu},
        {"  \t42", 42u},
        {"+7", 7u},
        {"-0", 0u},
        {"2147483647", 0x7FFFFFFFu},
        {"-2147483648", 0x80000000u},
        {"000000000000002147483647", 0x7FFFFFFFu},
        {"-$1", 0xFFFFFFFFu},
        {"-0x80000000", 0x80000000u},
        {"$00000000FFFFFFFF", 0xFFFFFFFFu},  // leading zeros are not significant
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"4294901760", std::nullopt},  // opaque red as an unsigned number
        {"$1FFFFFFFF", std::nullopt},  // nine significant digits
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"red", std::nullopt},
        {"12ab", std::nullopt},
        {"12 ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"0x-1", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        {"$FG", std::nullopt},
        {"1.0", std::nullopt},
        {"0b101", std::nullopt},
        {"\xef\xbc\x91", std::nullopt},  // full-width digit one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseProfileInteger(c.text), c.expected) << "text: \"" << c.text << '"';
    }
}

// Bits above 0x7FFFFFFF come out negative: 0xFFFFD700 is 0x100000000 - 0x2900, and 0x2900 is
// 10496.
TEST(ProfileInteger, WritesTheBitsAsASignedDecimalThatReadsBack) {
    EXPECT_EQ(formatProfileInteger(0xFF0000FFu), "-16776961");
    EXPECT_EQ(formatProfileInteger(0xFFFFD700u), "-10496");
    // Zero, all ones and both ends of the signed range each read back to the same bits.
    for (const std::uint32_t bits : {0u, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0xFF0000FFu}) {
        EXPECT_EQ(parseProfileInteger(formatProfileInteger(bits)), bits) << std::hex << bits;
    }
}

TEST(Utf8Text, FirstUnitAndHeadCountUtf16Units) {
    // Empty text gives 0. An invalid byte, an overlong form, an encoded surrogate or a cut
    // sequence each give the replacement unit 0xFFFD.
    EXPECT_EQ(firstUtf16Unit(""), 0);
    EXPECT_EQ(firstUtf16Unit("GX"), 0x47);
    EXPECT_EQ(firstUtf16Unit("\xc3\xa9"), 0xE9);            // é
    EXPECT_EQ(firstUtf16Unit("\xe3\x81\x82"), 0x3042);      // あ
    EXPECT_EQ(firstUtf16Unit("\xf0\x9f\x98\x80"), 0xD83D);  // U+1F600: its high surrogate
    EXPECT_EQ(firstUtf16Unit("\xff"
                             "A"),
              0xFFFD);                                  // invalid byte
    EXPECT_EQ(firstUtf16Unit("\xc0\x80"), 0xFFFD);      // overlong NUL
    EXPECT_EQ(firstUtf16Unit("\xed\xa0\x80"), 0xFFFD);  // encoded surrogate
    EXPECT_EQ(firstUtf16Unit("\xe3\x81"), 0xFFFD);      // cut sequence

    // Whole characters are kept while their UTF-16 length fits. With a limit of 2, a and あ take
    // one unit each, and b is dropped.
    EXPECT_EQ(headOfUtf16Units("abc", 2), "ab");
    EXPECT_EQ(headOfUtf16Units("a\xe3\x81\x82"
                               "b",
                               2),
              "a\xe3\x81\x82");
    // A character above U+FFFF takes two units and is never split.
    EXPECT_EQ(headOfUtf16Units("a\xf0\x9f\x98\x80", 2), "a");
    EXPECT_EQ(headOfUtf16Units("a\xf0\x9f\x98\x80", 3), "a\xf0\x9f\x98\x80");
    // An invalid byte counts as one unit and is kept as it is.
    EXPECT_EQ(headOfUtf16Units("\xff\xfe", 1), "\xff");
}

TEST(ProfileValue, TrimsUnquotesCutsAtLineBreaksAndAt2047Units) {
    struct Case {
        std::string raw;
        std::string expected;
    };
    const std::string many(3000, 'a');
    std::string kana;
    for (int i = 0; i < 1500; ++i) kana += "\xe3\x81\x82";
    // Blanks are trimmed first, then one pair of matching quotes is removed; a lone quote or a
    // mismatched pair stays. The value ends at the first CR or NUL and at 2047 UTF-16 units, so x
    // plus 2046 three-byte kana makes exactly 2047.
    const Case cases[] = {
        {"  Q \t", "Q"},
        {"\"Q\"", "Q"},
        {"'G X'", "G X"},
        {"\"", "\""},
        {"\"Q'", "\"Q'"},
        {"G\rX", "G"},
        {std::string("G\0X", 3), "G"},
        {many, many.substr(0, 2047)},
        {"x" + kana, std::string("x").append(kana, 0, 2046 * 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(profileValueOf(c.raw), c.expected) << "raw: " << c.raw.substr(0, 20);
    }
}

TEST(IniFile, ReadsNamesWithoutRegardToCaseAndSkipsWhatIsNotAKey) {
    // The byte order mark is skipped, and header names are trimmed inside the brackets and matched
    // in any case. Comment lines, lines without = and keys with an empty name are skipped. Only
    // the first matching key in the first matching section is read. A key above every header is
    // not found under the empty section name.
    const IniFile ini(
        "\xEF\xBB\xBF"
        "top=1\r\n"
        "[other]\r\n"
        "chap=O\r\n"
        "  [ SKYMOJ ]  \r\n"
        "; chap=C\r\n"
        "mini\r\n"
        "=Z\r\n"
        "  CHAP  =  Q  \r\n"
        "chap=second\r\n"
        "[sKyMoj]\r\n"
        "clos=later section\r\n");
    EXPECT_EQ(ini.readString("sKyMoj", "chap"), "Q");
    EXPECT_EQ(ini.readString("skymoj", "mini"), std::nullopt);  // a line without "="
    EXPECT_EQ(ini.readString("sKyMoj", "clos"), std::nullopt);  // only the first section counts
    EXPECT_EQ(ini.readString("other", "chap"), "O");
    EXPECT_EQ(ini.readString("", "top"), std::nullopt);
    EXPECT_EQ(ini.readString("missing", "chap"), std::nullopt);
}

// Writes go to the right place and leave every other byte as it was.
TEST(IniFile, WritesInPlaceAndAddsKeysAndSectionsWhereTheyBelong) {
    struct Case {
        const char* name;
        std::string before;
        std::string section, key, value;
        std::string after;
    };
    // A replaced value keeps everything before it on its line, including key spelling and blanks,
    // and drops what followed, comment too. A new key goes after the section's last key line,
    // before any comments and blanks after it; a new section goes at the end. Added lines follow
    // the file's own line ends, using CR LF where it has none. A last line without an end gets one
    // first, and a value is cut at its first line break so it cannot add lines.
    const Case cases[] = {
        {"new file, CR LF", "", "waku", "color", "-1", "[waku]\r\ncolor=-1\r\n"},
        {"replace keeps the key's spelling and blanks", "[Waku]\n  COLOR = 5 ; x\n", "waku",
         "color", "-1", "[Waku]\n  COLOR = -1\n"},
        {"new key after the last key, before comments and blanks",
         "[kii]\r\na=1\r\n; note\r\n\r\n[next]\r\n", "kii", "fontcolor", "0",
         "[kii]\r\na=1\r\nfontcolor=0\r\n; note\r\n\r\n[next]\r\n"},
        {"section without keys", "[kii]\n; only a note\n", "kii", "fontcolor", "0",
         "[kii]\nfontcolor=0\n; only a note\n"},
        {"new section at the end, LF kept", "; top\n[a]\nb=c\n", "waku", "color", "0",
         "; top\n[a]\nb=c\n[waku]\ncolor=0\n"},
        {"last line without a line end", "[a]\nb=c", "a", "d", "e", "[a]\nb=c\nd=e\n"},
        {"new section after a last line without a line end", "x", "a", "b", "c",
         "x\r\n[a]\r\nb=c\r\n"},
        {"byte order mark kept", "\xEF\xBB\xBF[a]\r\n", "a", "b", "c",
         "\xEF\xBB\xBF[a]\r\nb=c\r\n"},
        {"only a byte order mark", "\xEF\xBB\xBF", "a", "b", "c", "\xEF\xBB\xBF[a]\r\nb=c\r\n"},
        {"value cut at a line break", "", "a", "b", "G\r\n[evil]", "[a]\r\nb=G\r\n"},
        {"empty value", "[a]\nb=old\n", "a", "b", "", "[a]\nb=\n"},
    };
    for (const Case& c : cases) {
        IniFile ini(c.before);
        ini.writeString(c.section, c.key, c.value);
        EXPECT_EQ(ini.bytes(), c.after) << c.name;
    }
}

}  // namespace
}  // namespace tessarin
