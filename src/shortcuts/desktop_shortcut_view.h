#pragma once

#include <QString>
#include <array>

namespace tessarin {

// What the shortcut-key window shows about the desktop's own binding of the three shortcuts,
// where the program cannot read the keyboard itself (Wayland).
struct DesktopShortcutView {
    bool shown = false;           // false where the program reads the keys (X11, Windows)
    std::array<QString, 3> keys;  // per action: "登録済み", the desktop's own key, "未登録"...
    std::array<bool, 3> bound{};  // per action: the desktop runs it on [Ctrl]+[Alt]+its letter
    QString toolTip;              // how this desktop binds them and what the user can do
    bool offerGnome = false;      // GNOME's custom shortcuts can be added for the letters
    bool gnomeAdded = false;      // the program's entries are in GNOME's custom shortcuts
};

}  // namespace tessarin
