#pragma once

#include <QDialog>
#include <array>

#include "dialogs/desktop_shortcut_view.h"
#include "settings/settings.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tessarin {

class NamedColorComboBox;

// The shortcut key settings window: the three [Ctrl]+[Alt] letters and the text colour of the
// letter buttons. Every choice goes straight into the shared settings values. Where the desktop
// binds the shortcuts (Wayland), it also shows which it has bound and offers GNOME's own.
class TForm4 : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kLetterCount = 26;

    explicit TForm4(QWidget* parent = nullptr);

    void botanCreate();
    void edGenzaiCreate();
    void edHenkoGCreate();
    void botanClick(QPushButton* sender);
    void ColorComboBox1Change();
    void kiiIroSet(TAlphaColor iro);
    // The desktop's binding of the shortcuts; hidden while view.shown is false.
    void showDesktopShortcuts(const DesktopShortcutView& view);

    QLabel* Label6 = nullptr;
    QFrame* pnlSentak = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QRadioButton* rbtn1 = nullptr;
    QRadioButton* rbtn2 = nullptr;
    QRadioButton* rbtn3 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* pnlKii = nullptr;
    QLabel* Label10 = nullptr;
    NamedColorComboBox* ColorComboBox1 = nullptr;
    QPlainTextEdit* memArfa = nullptr;

    std::array<QPushButton*, kLetterCount> botan{};
    std::array<QLineEdit*, 3> edGenzai{};    // the letters as they stood at creation
    std::array<QLineEdit*, 3> edHenkoG{};    // the letters in force now
    QLabel* lblDesktop = nullptr;            // heading of the desktop's column
    std::array<QLabel*, 3> lblDesktopKey{};  // per action: what the desktop has bound
    QPushButton* btnGnomeAdd = nullptr;
    QPushButton* btnGnomeRemove = nullptr;

  Q_SIGNALS:
    // A letter was chosen: the desktop's binding follows the letters in force.
    void lettersChanged();
    // The user asked to add the shortcuts to GNOME's custom shortcuts, or to remove them.
    void gnomeShortcutsAdd();
    void gnomeShortcutsRemove();

  private:
    void FormCreate();
    std::array<QLineEdit*, 3> makeKeyEdits(const QString& prefix, int x);
    // A letter button is usable exactly when no action has its letter.
    void updateLetterButtons();
    void desktopShortcutsCreate();
};

extern TForm4* Form4;

}  // namespace tessarin
