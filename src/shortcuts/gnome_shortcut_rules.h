#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shortcuts/gnome_shortcuts.h"

namespace tessarin {

// GNOME's name for [Ctrl]+[Alt] and the key with this virtual-key code ("<Control><Alt>g");
// none for a code that is neither a letter nor a digit.
std::optional<std::string> gnomeBinding(std::uint16_t keyCode);

// The text quoted for a POSIX shell (and GLib's g_shell_parse_argv, which the settings daemon
// uses): one single-quoted word, whatever characters it holds.
std::string shellQuoted(const std::string& text);

// The program's entry for an action (0 capture mode, 1 minimise, 2 close): the program's own
// absolute path, quoted, and the command's option; none when the key has no GNOME name.
std::optional<GnomeShortcuts::Entry> gnomeEntry(int action, const std::string& programPath,
                                                std::uint16_t keyCode);

// The dconf path of the program's entry for an action; the program never touches another.
std::string gnomeEntryPath(int action);

}  // namespace tessarin
