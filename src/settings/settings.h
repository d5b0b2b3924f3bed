#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "colors/color.h"

namespace tessarin {

// The settings values, one set for the process. Index 0 enter capture mode, 1 minimise, 2 close.
extern TAlphaColor frameColour;                     // colour of the selection frame
extern TAlphaColor letterColour;                    // text colour of the shortcut window's letters
extern std::array<std::string, 3> shortcutLetters;  // shortcut letters, UTF-8 text
extern std::array<std::uint16_t, 3> shortcutKeyCodes;  // virtual-key code of each letter

inline constexpr TAlphaColor kDefaultFrameColour = 0xFF0000FF;
inline constexpr TAlphaColor kDefaultLetterColour = 0xFFFFD700;
inline constexpr std::array<std::string_view, 3> kDefaultShortcutLetters = {"G", "S", "X"};
inline constexpr std::string_view kSettingsFileName = "Tessarin.ini";

// The key code of a shortcut letter: the first UTF-16 code unit of the text (the high surrogate
// of a character above U+FFFF, 0xFFFD for bytes that are not UTF-8); a lower-case a-z gives its
// upper-case letter's code. An empty text gives 0 (no key).
std::uint16_t keyCodeOfLetter(std::string_view letter);

// Reads the settings file into the four values (and the framing helpers' own values, see
// framing_settings.h). Anything missing or malformed gives that value's default, and so does a
// shortcut letter that is present but empty; nothing is reported and nothing is thrown for what
// the file holds. Only the whole lines within the first 4 MiB of the file are read.
void readSettingsFile(const std::filesystem::path& file);

// Writes frameColour, letterColour and shortcutLetters (and the framing helpers' values) into the
// settings file, keeping every other line of it. The file is replaced atomically (a temporary file
// in the same folder, renamed over it); on failure the old file stays whole, no temporary file is
// left and SettingsWriteError is thrown. A symbolic link is written through, not replaced. A
// read-only file is never replaced: someone protected it, and a rename over it would succeed
// wherever the folder takes new files.
void writeSettingsFile(const std::filesystem::path& file);

// Message: "<full path> に書き込めません". fullPath(): that path (UTF-8), for the message in the
// interface's language. readOnly(): the file is there but read-only, and was left exactly as it
// was.
class SettingsWriteError : public std::runtime_error {
  public:
    explicit SettingsWriteError(const std::filesystem::path& file, bool readOnly = false);
    const std::string& fullPath() const { return fullPath_; }
    bool readOnly() const { return readOnly_; }

  private:
    SettingsWriteError(std::string fullPath, bool readOnly);
    std::string fullPath_;
    bool readOnly_;
};

// Where the settings file is written: beside the executable when that folder can be written
// (found out by creating and removing a file there, which holds for every user and platform)
// and the program is not an installed copy, otherwise userConfigDir/Tessarin.ini; the write
// creates userConfigDir when it is missing. An installed copy (PREFIX/bin beside
// PREFIX/share/doc/tessarin, as the install rules and the package lay it out) never writes
// into the system's program folder, not even for root, who can write there.
bool isInstalledCopy(const std::filesystem::path& executableDir);
std::filesystem::path settingsFilePath(const std::filesystem::path& executableDir,
                                       const std::filesystem::path& userConfigDir);

// Where the settings file is read from: settingsFilePath, except that while the user's folder
// holds no file yet, a file beside the executable is read, so that settings shipped beside an
// installed copy give its first values.
std::filesystem::path settingsReadPath(const std::filesystem::path& executableDir,
                                       const std::filesystem::path& userConfigDir);

// The rule behind settingsReadPath, given the path settingsFilePath chose for writing.
std::filesystem::path settingsReadPathFor(const std::filesystem::path& writePath,
                                          const std::filesystem::path& executableDir);

}  // namespace tessarin
