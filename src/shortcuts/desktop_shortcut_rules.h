#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

#include "shortcuts/desktop_shortcut_view.h"
#include "shortcuts/gnome_shortcuts.h"
#include "shortcuts/portal_shortcuts.h"

namespace tessarin {

// Whether a key as a desktop names it ("Ctrl+Alt+G"; several joined by commas) is [Ctrl]+[Alt]
// and the key with this virtual-key code, with no other modifier.
bool triggerIsCtrlAltKey(const QString& trigger, std::uint16_t keyCode);

// What is known of the desktop's binding of the three shortcuts.
struct DesktopShortcutFacts {
    bool programReadsKeys = false;  // X11, Windows: the program sees the keys itself
    PortalShortcuts::Status portal = PortalShortcuts::Status::Idle;
    std::array<QString, 3> portalTriggers;
    bool kdeKeysRefused = false;    // KDE's shortcut service did not take the new letters
    bool gnomeAvailable = false;    // GNOME's custom shortcuts can be written
    GnomeShortcuts::Entries gnome;  // the program's entries there
    std::string programPath;        // what the GNOME entries must run
    std::array<std::uint16_t, 3> keyCodes{};
};

// What the shortcut-key window shows for those facts.
DesktopShortcutView describeDesktopShortcuts(const DesktopShortcutFacts& facts);

// The program's GNOME entries for the key codes (capture mode, minimise, close).
GnomeShortcuts::Entries wantedGnomeEntries(const std::string& programPath,
                                           const std::array<std::uint16_t, 3>& keyCodes);

}  // namespace tessarin
