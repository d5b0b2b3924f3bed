#pragma once

#include <QObject>
#include <memory>

#include "app/kde_shortcut_keys.h"
#include "app/portal_shortcuts.h"
#include "platform/gnome_shortcuts.h"

namespace tessarin {

class TForm1;
class TForm4;

// The [Ctrl]+[Alt]+letter shortcuts where the desktop, not the program, sees the keyboard
// (Wayland): bound through the desktop's global-shortcuts portal, re-bound when the letters
// change, and on GNOME, at the user's request, written into GNOME's own custom shortcuts. The
// shortcut-key window shows what the desktop has bound.
class DesktopShortcuts : public QObject {
    Q_OBJECT
  public:
    // programReadsKeys: the program polls the keys itself (X11, Windows) and asks no desktop.
    // gnome: GNOME's custom shortcuts, none where they cannot be written.
    DesktopShortcuts(TForm1* form1, TForm4* form4, bool programReadsKeys,
                     std::unique_ptr<GnomeShortcuts> gnome, const QString& busName = {},
                     QObject* parent = nullptr);
    ~DesktopShortcuts() override;

    // Asks the portal to bind the letters in force (at start-up; answers come later).
    void start();
    PortalShortcuts& portal() { return portal_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void refresh();
    void lettersChanged();
    void writeGnome(bool add);

    TForm1* form1_;
    TForm4* form4_;
    bool programReadsKeys_;
    std::unique_ptr<GnomeShortcuts> gnome_;
    PortalShortcuts portal_;
    KdeShortcutKeys kdeKeys_;
    bool kde_ = false;
    std::array<QChar, 3> askedLetters_{};  // the letters the portal was last asked to bind
};

}  // namespace tessarin
