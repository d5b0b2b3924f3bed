#pragma once

#include <QObject>
#include <array>
#include <memory>

#include "shortcuts/desktop_shortcut_view.h"
#include "shortcuts/gnome_shortcuts.h"
#include "shortcuts/kde_shortcut_keys.h"
#include "shortcuts/portal_shortcuts.h"

namespace tessarin {

// The [Ctrl]+[Alt]+letter shortcuts where the desktop, not the program, sees the keyboard
// (Wayland): bound through the desktop's global-shortcuts portal, re-bound when the letters
// change, and on GNOME, at the user's request, written into GNOME's own custom shortcuts. The
// windows attach themselves: the main window runs what the desktop activates, the shortcut-key
// window shows what the desktop has bound and says when the letters change.
class DesktopShortcuts : public QObject {
    Q_OBJECT
  public:
    // programReadsKeys: the program polls the keys itself (X11, Windows) and asks no desktop.
    // gnome: GNOME's custom shortcuts, none where they cannot be written.
    DesktopShortcuts(bool programReadsKeys, std::unique_ptr<GnomeShortcuts> gnome,
                     const QString& busName = {}, QObject* parent = nullptr);
    ~DesktopShortcuts() override;

    // Asks the portal to bind the letters in force (at start-up; answers come later).
    void start();
    PortalShortcuts& portal() { return portal_; }

    // The letters in force have changed: the desktop binds the new ones.
    void lettersChanged();
    // Adds the program's entries to GNOME's custom shortcuts, or removes them.
    void writeGnome(bool add);
    // Reads what is bound now and sends it to viewChanged.
    void refresh();

  Q_SIGNALS:
    void activated(int action);  // 0 capture mode, 1 minimise, 2 close
    void viewChanged(const tessarin::DesktopShortcutView& view);
    void gnomeWriteFailed();

  private:
    bool programReadsKeys_;
    // Shared with the thread that waits for a write to be stored.
    std::shared_ptr<GnomeShortcuts> gnome_;
    bool gnomeWriting_ = false;
    GnomeShortcuts::Entries gnomeShown_;  // what GNOME held at the last read
    PortalShortcuts portal_;
    KdeShortcutKeys kdeKeys_;
    bool kde_ = false;
    bool kdeKeysRefused_ = false;          // the last new letters could not be set in KDE's service
    std::array<QChar, 3> askedLetters_{};  // the letters the portal was last asked to bind
};

}  // namespace tessarin
