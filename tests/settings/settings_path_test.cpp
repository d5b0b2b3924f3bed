// Where the settings file is written and read.
#include <gtest/gtest.h>

#include "settings/settings.h"
#include "settings_temp_dir.h"

namespace tessarin {
namespace {

using SettingsPath = SettingsTempDir;

TEST_F(SettingsPath, BesideTheExecutableWhenThatFolderTakesFiles) {
    const auto exeDir = dir() / "app";
    std::filesystem::create_directory(exeDir);
    EXPECT_EQ(settingsFilePath(exeDir, dir() / "user"), exeDir / "Tessarin.ini");
    EXPECT_EQ(settingsReadPath(exeDir, dir() / "user"), exeDir / "Tessarin.ini");
    EXPECT_TRUE(namesIn(exeDir).empty()) << "the probe file was left behind";
}

// Folders that refuse new files even to root: one that does not exist and one whose path runs
// through a regular file. The user's folder is then used and made by the first write.
TEST_F(SettingsPath, UserFolderWhenTheExecutablesFolderRefusesFiles) {
    const auto plain = dir() / "plain";
    writeBytes(plain, "");
    const auto user = dir() / "config" / "Tessarin";
    for (const auto& exeDir : {dir() / "missing", plain / "app"}) {
        const auto file = settingsFilePath(exeDir, user);
        EXPECT_EQ(file, user / "Tessarin.ini") << exeDir;
        frameColour = 7;
        letterColour = 8;
        shortcutLetters = {"A", "B", "C"};
        writeSettingsFile(file);
        readSettingsFile(settingsReadPath(exeDir, user));
        EXPECT_EQ(frameColour, 7u);
        EXPECT_EQ(shortcutLetters, (std::array<std::string, 3>{"A", "B", "C"}));
    }
}

// An installed copy writes to the user's folder even where its own folder takes files (root
// can write to /usr/bin); a portable copy in a folder named bin still writes beside itself.
TEST_F(SettingsPath, InstalledCopyNeverWritesIntoTheProgramFolder) {
    const auto prefix = dir() / "usr";
    const auto exeDir = prefix / "bin";
    std::filesystem::create_directories(exeDir);
    EXPECT_EQ(settingsFilePath(exeDir, dir() / "user"), exeDir / "Tessarin.ini") << "portable";
    std::filesystem::create_directories(prefix / "share" / "doc" / "tessarin");
    EXPECT_EQ(settingsFilePath(exeDir, dir() / "user"), dir() / "user" / "Tessarin.ini");
    EXPECT_TRUE(namesIn(exeDir).empty());
}

TEST_F(SettingsPath, ReadsTheFileBesideTheExecutableUntilTheUserHasOne) {
    const auto exeDir = dir() / "app";
    const auto userFile = dir() / "user" / "Tessarin.ini";
    std::filesystem::create_directories(exeDir);
    std::filesystem::create_directories(userFile.parent_path());
    const auto beside = exeDir / "Tessarin.ini";

    EXPECT_EQ(settingsReadPathFor(userFile, exeDir), userFile) << "neither file exists";
    writeBytes(beside, "[waku]\ncolor=1\n");
    EXPECT_EQ(settingsReadPathFor(userFile, exeDir), beside) << "only the shipped file";
    writeBytes(userFile, "[waku]\ncolor=2\n");
    EXPECT_EQ(settingsReadPathFor(userFile, exeDir), userFile) << "both files";
    EXPECT_EQ(settingsReadPathFor(beside, exeDir), beside) << "writing beside it";
}

}  // namespace
}  // namespace tessarin
