#pragma once

#include <QChar>
#include <QObject>
#include <array>
#include <functional>

namespace tessarin {

// KDE Plasma keeps the key it has for a portal shortcut and takes a new preferred key only for
// a shortcut it has never seen, so new letters chosen in the shortcut-key window would never
// reach it through the portal. This sets the keys of the program's own shortcuts (the
// component "Tessarin" the portal filed them under) in KDE's shortcut service directly, as
// KDE's own settings do, for the actions whose letter the user changed: Plasma 5's
// setForeignShortcut (keys as Qt's key codes), and where that is missing (Plasma 6)
// setForeignShortcutKeys (key sequences). The calls answer through the event loop.
class KdeShortcutKeys : public QObject {
    Q_OBJECT
  public:
    explicit KdeShortcutKeys(QObject* parent = nullptr);

    // [Ctrl]+[Alt]+letter for each action whose letter is set in `changed`; then `done`, with
    // false when a key could not be set (KDE's service is not there or refuses).
    void set(const std::array<QChar, 3>& letters, const std::array<bool, 3>& changed,
             std::function<void(bool allSet)> done);

    // KDE's key code of [Ctrl]+[Alt] and the letter or digit, 0 for anything else.
    static int ctrlAltKey(QChar letter);
};

}  // namespace tessarin
