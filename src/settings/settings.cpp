#include "settings/settings.h"

#include "files/file_bytes.h"
#include "files/temp_file.h"
#include "settings/framing_settings.h"
#include "settings/ini_file.h"
#include "settings/markup_settings.h"
#include "settings/profile_integer.h"
#include "settings/utf8_text.h"

#include <utility>

namespace tessarin {

namespace fs = std::filesystem;

TAlphaColor frameColour = 0;
TAlphaColor letterColour = 0;
std::array<std::string, 3> shortcutLetters;
std::array<std::uint16_t, 3> shortcutKeyCodes{};

namespace {

constexpr std::string_view kWakuSection = "waku";
constexpr std::string_view kWakuKey = "color";
constexpr std::string_view kKiiSection = "kii";
constexpr std::string_view kKiiKey = "fontcolor";
constexpr std::string_view kKeyMojiSection = "sKyMoj";
constexpr std::array<std::string_view, 3> kKeyMojiKeys = {"chap", "mini", "clos"};

// The file this program writes is a few hundred bytes. Reading stops after 4 MiB so that a
// stray huge file costs no more than that at start-up; the values are all near the top, and a
// value is cut at 2047 characters anyway. Only whole lines of that head are parsed.
constexpr std::size_t kReadLimit = 4u << 20;

std::string readSettingsBytes(const fs::path& file) {
    std::optional<std::string> bytes = readFileHead(file, kReadLimit + 1);
    if (!bytes) return {};
    if (bytes->size() > kReadLimit) {
        bytes->resize(kReadLimit);
        const std::size_t lastLf = bytes->rfind('\n');
        bytes->resize(lastLf == std::string::npos ? 0 : lastLf + 1);
    }
    return std::move(*bytes);
}

TAlphaColor readColor(const IniFile& ini, std::string_view section, std::string_view key,
                      TAlphaColor fallback) {
    const std::optional<std::string> text = ini.readString(section, key);
    if (!text) return fallback;
    return parseProfileInteger(*text).value_or(fallback);
}

// Writing goes to the file a symbolic link points at, so the link stays a link.
fs::path writeTarget(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_symlink(file, ec)) return file;
    fs::path target = fs::weakly_canonical(file, ec);
    return ec ? file : target;
}

std::string utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

const fs::path& settingsFileName() {
    static const fs::path name(kSettingsFileName);
    return name;
}

}  // namespace

std::uint16_t keyCodeOfLetter(std::string_view letter) {
    const std::uint16_t unit = firstUtf16Unit(letter);
    // A hand-edited lower-case letter means that letter's key, not the numeric-keypad key that
    // shares its code.
    if (unit >= 'a' && unit <= 'z') return static_cast<std::uint16_t>(unit - 'a' + 'A');
    return unit;
}

void readSettingsFile(const fs::path& file) {
    const IniFile ini(readSettingsBytes(file));
    frameColour = readColor(ini, kWakuSection, kWakuKey, kDefaultFrameColour);
    letterColour = readColor(ini, kKiiSection, kKiiKey, kDefaultLetterColour);
    for (std::size_t i = 0; i < shortcutLetters.size(); ++i) {
        // A letter that is present but empty would leave its action without a key: it counts
        // as missing.
        std::optional<std::string> letter = ini.readString(kKeyMojiSection, kKeyMojiKeys[i]);
        shortcutLetters[i] = letter && !letter->empty() ? std::move(*letter)
                                                        : std::string(kDefaultShortcutLetters[i]);
    }
    for (std::size_t i = 0; i < shortcutKeyCodes.size(); ++i)
        shortcutKeyCodes[i] = keyCodeOfLetter(shortcutLetters[i]);
    readFramingSettings(ini);
    markupSettings = readMarkupSettings(ini);
}

void writeSettingsFile(const fs::path& file) {
    const fs::path target = writeTarget(file);
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    std::string old;
    if (fs::exists(status)) {
        // Only a regular file is replaced: a folder or a device at that path is never touched.
        if (!fs::is_regular_file(status)) throw SettingsWriteError(file);
        if (!isWritableFile(target)) throw SettingsWriteError(file, true);
        std::optional<std::string> bytes = readFileHead(target, std::string().max_size());
        if (!bytes) throw SettingsWriteError(file);
        old = std::move(*bytes);
    }

    IniFile ini(std::move(old));
    ini.writeString(kWakuSection, kWakuKey, formatProfileInteger(frameColour));
    ini.writeString(kKiiSection, kKiiKey, formatProfileInteger(letterColour));
    for (std::size_t i = 0; i < shortcutLetters.size(); ++i) {
        ini.writeString(kKeyMojiSection, kKeyMojiKeys[i], shortcutLetters[i]);
    }
    writeFramingSettings(ini);
    writeMarkupSettings(ini, markupSettings);

    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    fs::create_directories(folder, ec);
    std::optional<TempFile> temp = TempFile::create(folder, kSettingsFileName);
    if (!temp || !temp->write(ini.bytes()) || !temp->moveOver(target)) {
        throw SettingsWriteError(file);
    }
}

SettingsWriteError::SettingsWriteError(const fs::path& file, bool readOnly)
    : SettingsWriteError(
          [&file] {
              std::error_code ec;
              fs::path full = fs::absolute(file, ec);
              if (ec) full = file;
              return utf8Of(full.make_preferred());
          }(),
          readOnly) {}

SettingsWriteError::SettingsWriteError(std::string fullPath, bool readOnly)
    : std::runtime_error(fullPath + " に書き込めません"),
      fullPath_(std::move(fullPath)),
      readOnly_(readOnly) {}

bool isInstalledCopy(const fs::path& executableDir) {
    std::error_code ec;
    return executableDir.filename() == "bin" &&
           fs::is_directory(executableDir.parent_path() / "share" / "doc" / "tessarin", ec);
}

fs::path settingsFilePath(const fs::path& executableDir, const fs::path& userConfigDir) {
    if (!isInstalledCopy(executableDir) && TempFile::create(executableDir, kSettingsFileName)) {
        return executableDir / settingsFileName();
    }
    return userConfigDir / settingsFileName();
}

fs::path settingsReadPath(const fs::path& executableDir, const fs::path& userConfigDir) {
    return settingsReadPathFor(settingsFilePath(executableDir, userConfigDir), executableDir);
}

fs::path settingsReadPathFor(const fs::path& writePath, const fs::path& executableDir) {
    const fs::path beside = executableDir / settingsFileName();
    std::error_code ec;
    if (writePath == beside || fs::exists(writePath, ec)) return writePath;
    return fs::exists(beside, ec) ? beside : writePath;
}

}  // namespace tessarin
