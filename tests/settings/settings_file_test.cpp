// Reading and writing the settings file: values, defaults, kept lines and write failures.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "files/temp_file.h"
#include "settings/settings.h"
#include "settings_temp_dir.h"

namespace tessarin {
namespace {

// What a write produces when no file exists: the three sections in this order, CR LF line ends,
// and the default colours as signed decimals.
constexpr char kDefaultFile[] =
    "[waku]\r\ncolor=-16776961\r\n[kii]\r\nfontcolor=-10496\r\n"
    "[sKyMoj]\r\nchap=G\r\nmini=S\r\nclos=X\r\n";

// The expected state of the four globals after a read; letters and codes are in the order chap,
// mini, clos.
struct Values {
    TAlphaColor waku;
    TAlphaColor kii;
    std::array<std::string, 3> letters;
    std::array<std::uint16_t, 3> codes;
};

// The default frame and letter colours, which the file holds as -16776961 and -10496.
constexpr TAlphaColor kBlue = 0xFF0000FF;
constexpr TAlphaColor kGold = 0xFFFFD700;

// Puts every global at a value no file yields, so expectValues passes only if each read sets every
// value, defaults included.
void scrambleValues() {
    frameColour = letterColour = 0x12345678;
    shortcutLetters = {"junk", "junk", "junk"};
    shortcutKeyCodes = {1, 2, 3};
}

void expectValues(const Values& v, const std::string& name) {
    EXPECT_EQ(frameColour, v.waku) << name;
    EXPECT_EQ(letterColour, v.kii) << name;
    EXPECT_EQ(shortcutLetters, v.letters) << name;
    EXPECT_EQ(shortcutKeyCodes, v.codes) << name;
}

// A string literal with NUL bytes in it, all of it.
template <std::size_t N>
std::string bytesOf(const char (&literal)[N]) {
    // N - 1 drops only the literal's terminating NUL; building the string from a plain pointer
    // would stop at the first embedded NUL.
    return std::string(literal, N - 1);
}

// Only ASCII a to z are raised, so ` and { just outside that range stay as they are, and so does a
// full-width a. The empty string gives 0, and a character above U+FFFF gives its high surrogate.
TEST(KeyCode, FirstUtf16UnitWithLowerCaseLettersRaised) {
    struct Case {
        const char* letter;
        std::uint16_t code;
    };
    const Case cases[] = {
        {"", 0},
        {"A", 0x41},
        {"Z", 0x5A},
        {"a", 0x41},
        {"z", 0x5A},
        {"gX", 0x47},
        {"`", 0x60},
        {"{", 0x7B},
        {"7", 0x37},
        {"\xe3\x81\x82", 0x3042},  // あ
        {"\xef\xbd\x81", 0xFF41},  // full-width a: not a key's letter, left as it is
        {"\xf0\x9f\x98\x80", 0xD83D},
    };
    for (const Case& c : cases) EXPECT_EQ(keyCodeOfLetter(c.letter), c.code) << c.letter;
}

using SettingsFile = SettingsTempDir;

// File text in -> values out -> file text after writing those values back.
TEST_F(SettingsFile, ReadsValuesAndWritesThemBack) {
    struct Case {
        const char* name;
        std::optional<std::string> before;  // nothing: no file
        Values values;
        std::string after;
    };
    const std::string longValue(2100, 'L');
    // Missing sections are appended after the file's text, and missing keys go after the section's
    // last key. A malformed or empty value reads as the default and is rewritten in place:
    // 4294901760 is above the signed decimal range, and FontColor= 0xff becomes FontColor= 255
    // with its spelling and blank kept. A lower-case letter keeps its text but takes the
    // upper-case key code. A letter that is empty, blank or empty quotes reads as missing, and a
    // long one is cut to 2047 on read and written back cut.
    const Case cases[] = {
        {"no file",
         std::nullopt,
         {kBlue, kGold, {"G", "S", "X"}, {0x47, 0x53, 0x58}},
         kDefaultFile},
        {"only chap",
         "[sKyMoj]\r\nchap=Q\r\n",
         {kBlue, kGold, {"Q", "S", "X"}, {0x51, 0x53, 0x58}},
         "[sKyMoj]\r\nchap=Q\r\nmini=S\r\nclos=X\r\n[waku]\r\ncolor=-16776961\r\n"
         "[kii]\r\nfontcolor=-10496\r\n"},
        {"hex colours",
         "[waku]\ncolor=$FF0000FF\n[KII]\nFontColor= 0xff \n",
         {kBlue, 0xFF, {"G", "S", "X"}, {0x47, 0x53, 0x58}},
         "[waku]\ncolor=-16776961\n[KII]\nFontColor= 255\n[sKyMoj]\nchap=G\nmini=S\nclos=X\n"},
        {"malformed colours",
         "[waku]\ncolor=4294901760\n[kii]\nfontcolor=12ab\n",
         {kBlue, kGold, {"G", "S", "X"}, {0x47, 0x53, 0x58}},
         "[waku]\ncolor=-16776961\n[kii]\nfontcolor=-10496\n[sKyMoj]\nchap=G\nmini=S\nclos=X\n"},
        {"empty and word colours",
         "[waku]\ncolor=\n[kii]\nfontcolor=gold\n",
         {kBlue, kGold, {"G", "S", "X"}, {0x47, 0x53, 0x58}},
         "[waku]\ncolor=-16776961\n[kii]\nfontcolor=-10496\n[sKyMoj]\nchap=G\nmini=S\nclos=X\n"},
        {"lower case letter keeps its text and takes the upper-case key",
         "[sKyMoj]\nchap=g\nmini=GX\nclos=\xe3\x81\x82\n",
         {kBlue, kGold, {"g", "GX", "\xe3\x81\x82"}, {0x47, 0x47, 0x3042}},
         "[sKyMoj]\nchap=g\nmini=GX\nclos=\xe3\x81\x82\n[waku]\ncolor=-16776961\n"
         "[kii]\nfontcolor=-10496\n"},
        {"empty letters read as missing",
         "[sKyMoj]\nchap=\nmini=   \nclos=\"\"\n",
         {kBlue, kGold, {"G", "S", "X"}, {0x47, 0x53, 0x58}},
         "[sKyMoj]\nchap=G\nmini=S\nclos=X\n[waku]\ncolor=-16776961\n[kii]\nfontcolor=-10496\n"},
        {"long letter cut at 2047",
         "[sKyMoj]\r\nchap=" + longValue + "\r\n",
         {kBlue, kGold, {longValue.substr(0, 2047), "S", "X"}, {0x4C, 0x53, 0x58}},
         "[sKyMoj]\r\nchap=" + longValue.substr(0, 2047) +
             "\r\nmini=S\r\nclos=X\r\n[waku]\r\ncolor=-16776961\r\n[kii]\r\nfontcolor=-10496\r\n"},
        {"byte order mark",
         "\xEF\xBB\xBF[waku]\r\ncolor=0\r\n",
         {0, kGold, {"G", "S", "X"}, {0x47, 0x53, 0x58}},
         "\xEF\xBB\xBF[waku]\r\ncolor=0\r\n[kii]\r\nfontcolor=-10496\r\n"
         "[sKyMoj]\r\nchap=G\r\nmini=S\r\nclos=X\r\n"},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder named after it, so the listing at the end sees only that
        // case's files.
        const auto file = dir() / c.name;
        std::filesystem::create_directory(file);
        const auto ini = file / "Tessarin.ini";
        if (c.before) writeBytes(ini, *c.before);
        scrambleValues();
        readSettingsFile(ini);
        expectValues(c.values, c.name);
        writeSettingsFile(ini);
        EXPECT_EQ(readBytes(ini), c.after) << c.name;
        // Only the settings file remains, so any temporary file used by the write is gone.
        EXPECT_EQ(namesIn(file), std::vector<std::string>{"Tessarin.ini"}) << c.name;
    }
}

TEST_F(SettingsFile, EveryValueChangedInMemoryReadsBackUnchanged) {
    const auto ini = dir() / "Tessarin.ini";
    // 0x80000000 and 0xFFFFFFFF cover the sign bit, and pairing each colour with its complement
    // makes the two globals differ every time.
    for (const TAlphaColor colour : {0xFFFFFFFFu, 0u, 0xFF0000FFu, 0x80000000u}) {
        frameColour = colour;
        letterColour = ~colour;
        shortcutLetters = {"Q", "\xe3\x81\x82", "\xf0\x9f\x98\x80"};
        writeSettingsFile(ini);
        scrambleValues();
        readSettingsFile(ini);
        EXPECT_EQ(frameColour, colour);
        EXPECT_EQ(letterColour, ~colour);
        EXPECT_EQ(shortcutLetters,
                  (std::array<std::string, 3>{"Q", "\xe3\x81\x82", "\xf0\x9f\x98\x80"}));
        // The codes are not in the file but rebuilt from the letters on read: Q gives 0x51, あ
        // gives 0x3042, and U+1F600 gives its high surrogate 0xD83D.
        EXPECT_EQ(shortcutKeyCodes, (std::array<std::uint16_t, 3>{0x51, 0x3042, 0xD83D}));
    }
    EXPECT_EQ(namesIn(dir()), std::vector<std::string>{"Tessarin.ini"});
}

TEST_F(SettingsFile, ForeignLinesStayByteForByte) {
    // The same expectations hold for either line end, and the write uses it for the lines it adds.
    for (const std::string eol : {"\r\n", "\n"}) {
        auto lines = [&eol](std::initializer_list<const char*> list) {
            std::string text;
            for (const char* line : list) text += std::string(line) + eol;
            return text;
        };
        // CLOS matches clos in any case, and its value is replaced in place. chap=Z under [Other]
        // is not read. color=$FF reads as 0xFF and becomes color=-1 once the colour is 0xFFFFFFFF.
        // mini=S goes after chap=Q, the section's last key, and before the blank line; kii is
        // appended at the end. Every other line, odd ones included, is kept byte for byte.
        const std::string before =
            lines({"; written by hand", "", "[Other]", "chap=Z", "  odd line without equals  ",
                   "[sKyMoj]", "; letters", "CLOS = x", "extra=1", "chap=Q", "", "[waku]",
                   "color=$FF", "\tspaced\t=\t2\t", "[tail]", "k=v"});
        const std::string after =
            lines({"; written by hand", "", "[Other]", "chap=Z", "  odd line without equals  ",
                   "[sKyMoj]", "; letters", "CLOS = Y", "extra=1", "chap=Q", "mini=S", "", "[waku]",
                   "color=-1", "\tspaced\t=\t2\t", "[tail]", "k=v", "[kii]", "fontcolor=-10496"});
        const auto ini = dir() / "Tessarin.ini";
        writeBytes(ini, before);
        readSettingsFile(ini);
        EXPECT_EQ(frameColour, 0xFFu);
        EXPECT_EQ(shortcutLetters, (std::array<std::string, 3>{"Q", "S", "x"}));
        frameColour = 0xFFFFFFFF;
        shortcutLetters[2] = "Y";
        writeSettingsFile(ini);
        EXPECT_EQ(readBytes(ini), after) << (eol == "\n" ? "LF" : "CR LF");
    }
}

// Garbage reads as the defaults; the write keeps it and adds the keys after it, except that a
// key of ours is given its value in place.
TEST_F(SettingsFile, GarbageReadsAsDefaultsAndIsKeptOnWrite) {
    std::string everyByte;
    for (int i = 0; i < 256; ++i) everyByte += static_cast<char>(i);
    struct Case {
        const char* name;
        std::string bytes;
        std::string keptHead;  // the written file starts with this
    };
    // 10u << 20 is 10485760 bytes, one line with no line end.
    const std::string longLine(10u << 20, 'A');
    const std::string utf16 = bytesOf("\xFF\xFE[\0w\0a\0k\0u\0]\0\r\0\n\0");
    // A value ends at NUL, so color=\0-1 and chap=\0Q read as empty and give the defaults. The
    // write still finds both keys under their headers and replaces them in place.
    const Case cases[] = {
        {"every byte value", everyByte + everyByte, everyByte + everyByte},
        {"NUL bytes", bytesOf("[waku]\0\r\ncolor=\0-1\r\n; \0\r\n[sKyMoj]\r\nchap=\0Q\r\n"),
         bytesOf("[waku]\0\r\ncolor=-16776961\r\n; \0\r\n[sKyMoj]\r\nchap=G\r\n")},
        {"10 MB single line", longLine, longLine},
        {"UTF-16 text", utf16, utf16},
        {"unclosed header", "[waku\ncolor=0\n", "[waku\ncolor=0\n"},
    };
    for (const Case& c : cases) {
        const auto ini = dir() / "Tessarin.ini";
        writeBytes(ini, c.bytes);
        scrambleValues();
        readSettingsFile(ini);
        expectValues({kBlue, kGold, {"G", "S", "X"}, {0x47, 0x53, 0x58}}, c.name);
        writeSettingsFile(ini);
        const std::string after = readBytes(ini);
        // Only the kept head is compared; whatever the write appends after it is not pinned here.
        EXPECT_EQ(after.compare(0, c.keptHead.size(), c.keptHead), 0) << c.name;
    }
}

TEST_F(SettingsFile, FolderAtThePathReadsAsDefaults) {
    const auto ini = dir() / "Tessarin.ini";
    // A folder at the file's path reads as the defaults rather than failing.
    std::filesystem::create_directory(ini);
    scrambleValues();
    readSettingsFile(ini);
    expectValues({kBlue, kGold, {"G", "S", "X"}, {0x47, 0x53, 0x58}}, "folder");
}

std::string expectedMessage(const std::filesystem::path& file) {
    // make_preferred switches to the platform's separator, and the path's UTF-8 bytes are copied
    // into a std::string so the text matches e.what() byte for byte.
    const std::u8string text = std::filesystem::path(file).make_preferred().u8string();
    return std::string(text.begin(), text.end()) + " に書き込めません";
}

TEST_F(SettingsFile, FailedWriteLeavesWhatWasThereAndNoTemporaryFile) {
    // A folder named like the file, with something in it, and a path through a regular file.
    const auto folder = dir() / u8"設定";
    std::filesystem::create_directory(folder);
    const auto blocked = folder / "Tessarin.ini";
    std::filesystem::create_directory(blocked);
    writeBytes(blocked / "inside.txt", "keep me");
    const auto plainFile = folder / "plain.txt";
    writeBytes(plainFile, "plain");

    // One target is a non-empty folder named like the file, and the other has a regular file as
    // its parent; the write must throw for each.
    for (const auto& target : {blocked, plainFile / "Tessarin.ini"}) {
        try {
            writeSettingsFile(target);
            ADD_FAILURE() << "no error for " << target;
        } catch (const SettingsWriteError& e) {
            EXPECT_EQ(std::string(e.what()), expectedMessage(target));
            // fullPath() is the message's path part, without the fixed suffix.
            EXPECT_EQ(e.fullPath() + " に書き込めません", e.what());
        }
    }
    EXPECT_EQ(readBytes(blocked / "inside.txt"), "keep me");
    EXPECT_EQ(readBytes(plainFile), "plain");
    // Nothing was created or removed, so no temporary file is left in the folder.
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"Tessarin.ini", "plain.txt"}));
}

// A read-only file in a folder that takes new files (its owner or an administrator protected
// it), and a writable file in a folder that no longer takes new files: the write fails, the file
// keeps its bytes and its permissions, and only the first is reported as read-only.
TEST_F(SettingsFile, ProtectedFileOrFolderIsLeftAsItWas) {
    namespace fs = std::filesystem;
    const std::string bytes = "; mine\n[waku]\ncolor=7\n";
    struct Case {
        const char* name;
        bool fileReadOnly;
        bool folderReadOnly;
    } cases[] = {{"read-only file", true, false}, {"read-only folder", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = dir() / c.name;
        fs::create_directory(folder);
        const auto ini = folder / "Tessarin.ini";
        writeBytes(ini, bytes);
        // All three write bits: removed to protect a file or folder and added back afterwards.
        constexpr fs::perms kWrite =
            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        if (c.fileReadOnly) fs::permissions(ini, kWrite, fs::perm_options::remove);
        if (c.folderReadOnly) {
            fs::permissions(folder, kWrite, fs::perm_options::remove);
            // Windows ignores a folder's read-only flag, and so does the superuser on Unix.
            if (TempFile::create(folder, "probe")) {
                fs::permissions(folder, kWrite, fs::perm_options::add);
                continue;
            }
        }
        const fs::perms before = fs::status(ini).permissions();
        frameColour = 2;
        try {
            writeSettingsFile(ini);
            ADD_FAILURE() << "no error";
        } catch (const SettingsWriteError& e) {
            EXPECT_EQ(std::string(e.what()), expectedMessage(ini));
            // readOnly() is true only when the file itself lacks write bits, not when its folder
            // refuses new files.
            EXPECT_EQ(e.readOnly(), c.fileReadOnly);
        }
        // Write access to the folder comes back before the checks that read the file and list the
        // folder.
        fs::permissions(folder, kWrite, fs::perm_options::add);
        EXPECT_EQ(readBytes(ini), bytes);
        EXPECT_EQ(fs::status(ini).permissions(), before);
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Tessarin.ini"});
        fs::permissions(ini, kWrite, fs::perm_options::add);
    }
}

TEST_F(SettingsFile, RelativePathIsReportedInFull) {
    const auto plain = dir() / "plain";
    writeBytes(plain, "");
    const auto previous = std::filesystem::current_path();
    // The working directory is process-wide, so it is restored before the check. If the write does
    // not throw, message stays empty and the check fails.
    std::filesystem::current_path(dir());
    std::string message;
    try {
        writeSettingsFile(std::filesystem::path("plain") / "Tessarin.ini");
    } catch (const SettingsWriteError& e) {
        message = e.what();
    }
    std::filesystem::current_path(previous);
    // The relative path plain/Tessarin.ini must be reported as the full path under dir().
    EXPECT_EQ(message, expectedMessage(dir() / "plain" / "Tessarin.ini"));
}

// A rename that fails (onto a folder that is not empty) keeps the target and removes the
// temporary file.
TEST_F(SettingsFile, TempFileThatCannotReplaceItsTargetIsRemoved) {
    const auto target = dir() / "target";
    std::filesystem::create_directory(target);
    writeBytes(target / "inside.txt", "keep me");
    {
        // The block ends the TempFile's life, and the listing after it shows the file was removed
        // even though moveOver failed.
        std::optional<TempFile> temp = TempFile::create(dir(), "Tessarin.ini");
        ASSERT_TRUE(temp);
        ASSERT_TRUE(temp->write("new"));
        // moveOver reports failure by returning false, and the non-empty folder with its contents
        // stays.
        EXPECT_FALSE(temp->moveOver(target));
    }
    EXPECT_EQ(namesIn(dir()), std::vector<std::string>{"target"});
    EXPECT_EQ(readBytes(target / "inside.txt"), "keep me");
}

TEST_F(SettingsFile, ReplacesAnExistingFile) {
    const auto ini = dir() / "Tessarin.ini";
    writeBytes(ini, "[waku]\r\ncolor=1\r\n");
    frameColour = 2;
    letterColour = kGold;
    shortcutLetters = {"G", "S", "X"};
    writeSettingsFile(ini);
    // color=1 is replaced in place, and the missing sections are appended with the file's CR LF.
    EXPECT_EQ(readBytes(ini),
              "[waku]\r\ncolor=2\r\n[kii]\r\nfontcolor=-10496\r\n"
              "[sKyMoj]\r\nchap=G\r\nmini=S\r\nclos=X\r\n");
    EXPECT_EQ(namesIn(dir()), std::vector<std::string>{"Tessarin.ini"});
}

TEST_F(SettingsFile, WritesThroughASymbolicLink) {
    const auto real = dir() / "real.ini";
    const auto link = dir() / "Tessarin.ini";
    writeBytes(real, "; mine\n");
    std::error_code ec;
    // The error_code overload lets a system without symbolic links skip the test instead of
    // failing it.
    std::filesystem::create_symlink(real, link, ec);
    if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
    frameColour = 0;
    letterColour = 0;
    shortcutLetters = {"G", "S", "X"};
    writeSettingsFile(link);
    // The link stays a link, and the new lines land in the file it points to, after its own
    // comment, with its LF line end.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readBytes(real),
              "; mine\n[waku]\ncolor=0\n[kii]\nfontcolor=0\n[sKyMoj]\nchap=G\nmini=S\nclos=X\n");
}

}  // namespace
}  // namespace tessarin
