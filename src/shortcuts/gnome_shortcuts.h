#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace tessarin {

// GNOME's own custom keyboard shortcuts (gnome-settings-daemon's media-keys settings), where
// the program can add [Ctrl]+[Alt]+letter entries that run `tessarin --capture` and the
// others. Only the program's own three entries are read or written; the user's stay as
// they are. Entries are written only when the user asks for it.
class GnomeShortcuts {
  public:
    struct Entry {
        std::string name;     // as GNOME's keyboard settings list it
        std::string command;  // run by the settings daemon, split as a shell would
        std::string binding;  // "<Control><Alt>g"
        bool operator==(const Entry&) const = default;
    };
    using Entries = std::array<std::optional<Entry>, 3>;  // capture mode, minimise, close

    virtual ~GnomeShortcuts() = default;
    // The program's entries now.
    virtual Entries read() = 0;
    // Puts the given entries in place of the program's; an empty one removes that entry. False
    // when the settings refused the change at once. True says only that the change was taken
    // up: dconf stores it in the background, and until then read() gives what was asked for.
    // A change not yet stored is lost if the program ends first: settle() afterwards.
    virtual bool write(const Entries& entries) = 0;
    // Waits until the settings have stored or dropped every change written before: read()
    // then gives what GNOME holds. Blocks; to be called off the GUI thread.
    virtual void settle() {}

    // The settings of this session; none where GNOME's schema is not installed or its settings
    // would not be kept (no dconf), and on Windows.
    static std::unique_ptr<GnomeShortcuts> open();
};

}  // namespace tessarin
