/*
 * Builds the pieces of the program's GNOME custom-shortcut entries from a key code and the
 * program's path: the binding text, a command with the path shell-quoted, and a fixed dconf path
 * for each action. gnomeEntry combines the binding and command into an Entry and gives none when
 * any piece cannot be made.
 */
#include "shortcuts/gnome_shortcut_rules.h"

namespace tessarin {

namespace {
constexpr const char* kOptions[3] = {"--capture", "--minimise", "--quit"};
constexpr const char* kNames[3] = {"Tessarin: capture mode", "Tessarin: minimise",
                                   "Tessarin: close"};
constexpr const char* kPathNames[3] = {"tessarin-capture", "tessarin-minimise", "tessarin-quit"};
}  // namespace

std::optional<std::string> gnomeBinding(std::uint16_t keyCode) {
    char key = 0;
    // Upper-case letters become lower-case in the binding: key code 'G' (71) gives
    // "<Control><Alt>g". Digits are kept as they are, and every other code leaves key at 0.
    if (keyCode >= 'A' && keyCode <= 'Z') key = static_cast<char>(keyCode - 'A' + 'a');
    if (keyCode >= '0' && keyCode <= '9') key = static_cast<char>(keyCode);
    if (key == 0) return std::nullopt;
    return std::string("<Control><Alt>") + key;
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // For example, /opt/it's becomes '/opt/it'\''s', which a shell reads back as one word.
            quoted += "'\\''";  // close the quote, an escaped quote, open again
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::optional<GnomeShortcuts::Entry> gnomeEntry(int action, const std::string& programPath,
                                                std::uint16_t keyCode) {
    const std::optional<std::string> binding = gnomeBinding(keyCode);
    // The action range is checked before kNames and kOptions are indexed; a relative or empty path
    // gives no entry.
    if (!binding || action < 0 || action > 2 || programPath.empty() || programPath[0] != '/')
        return std::nullopt;
    return GnomeShortcuts::Entry{kNames[action], shellQuoted(programPath) + " " + kOptions[action],
                                 *binding};
}

// The path ends in a slash, as GSettings requires of a relocatable schema's path.
std::string gnomeEntryPath(int action) {
    return std::string("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/") +
           kPathNames[action] + "/";
}

}  // namespace tessarin
