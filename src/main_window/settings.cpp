/*
 * Holds wakuIro, kiiIro, the three letters in keyMoji and their codes in keyCode as globals;
 * readSettingsFile fills each of them from the default constants and derives every code from its
 * letter.
 */
#include "main_window/settings.h"

// Placeholder until the INI reader and writer land.
namespace tessarin {

TAlphaColor wakuIro = 0;
TAlphaColor kiiIro = 0;
std::array<std::string, 3> keyMoji;
std::array<std::uint16_t, 3> keyCode{};

// The code is the letter's first byte read as unsigned, so "A" gives 65 and a byte above 127 stays
// positive; an empty letter gives 0.
std::uint16_t keyCodeOf(std::string_view letter) {
    return letter.empty() ? 0 : static_cast<unsigned char>(letter[0]);
}

void readSettingsFile(const std::filesystem::path&) {
    wakuIro = kDefaultWakuIro;
    kiiIro = kDefaultKiiIro;
    for (int i = 0; i < 3; ++i) {
        keyMoji[i] = std::string(kDefaultKeyMoji[i]);
        keyCode[i] = keyCodeOf(keyMoji[i]);
    }
}

void writeSettingsFile(const std::filesystem::path&) {}

SettingsWriteError::SettingsWriteError(const std::filesystem::path& file)
    : std::runtime_error(file.u8string().empty() ? "" : "") {}

// The second directory is ignored, so the path always lies beside the executable.
std::filesystem::path settingsFilePath(const std::filesystem::path& executableDir,
                                       const std::filesystem::path&) {
    return executableDir / kSettingsFileName;
}

}  // namespace tessarin
