#pragma once

#include <QDialog>
#include <QPointer>
#include <array>

#include "settings/settings.h"
#include "shortcuts/desktop_shortcut_view.h"
#include "shortcuts/desktop_shortcuts.h"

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
class ShortcutKeysWindow : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kLetterCount = 26;

    explicit ShortcutKeysWindow(QWidget* parent = nullptr);

    void createLetterButtons();
    void createCurrentLetterEdits();
    void createNewLetterEdits();
    void letterButtonClicked(QPushButton* sender);
    void colourComboChanged();
    void setLetterColour(TAlphaColor iro);
    // The desktop's binding of the shortcuts; hidden while view.shown is false.
    void showDesktopShortcuts(const DesktopShortcutView& view);

    QLabel* headingLabel = nullptr;
    QFrame* lettersPanel = nullptr;
    QLabel* currentLettersLabel = nullptr;
    QLabel* newLettersLabel = nullptr;
    QRadioButton* captureActionRadio = nullptr;
    QRadioButton* minimiseActionRadio = nullptr;
    QRadioButton* closeActionRadio = nullptr;
    QLabel* captureArrowLabel = nullptr;
    QLabel* minimiseArrowLabel = nullptr;
    QLabel* closeArrowLabel = nullptr;
    QLabel* letterChoiceLabel = nullptr;
    QFrame* letterColourPanel = nullptr;
    QLabel* letterColourLabel = nullptr;
    NamedColorComboBox* colourCombo = nullptr;
    QPlainTextEdit* letterNote = nullptr;

    std::array<QPushButton*, kLetterCount> letterButtons{};
    std::array<QLineEdit*, 3> currentLetterEdits{};  // the letters as they stood at creation
    std::array<QLineEdit*, 3> newLetterEdits{};      // the letters in force now
    QLabel* desktopHeading = nullptr;                // heading of the desktop's column
    std::array<QLabel*, 3> desktopKeyLabels{};       // per action: what the desktop has bound
    QPushButton* gnomeAddButton = nullptr;
    QPushButton* gnomeRemoveButton = nullptr;

    // Shows what the desktop binds, follows it, and tells it when the letters change.
    void attachDesktopShortcuts(DesktopShortcuts& shortcuts);

  Q_SIGNALS:
    // A letter was chosen: the desktop's binding follows the letters in force.
    void lettersChanged();
    // The user asked to add the shortcuts to GNOME's custom shortcuts, or to remove them.
    void gnomeShortcutsAdd();
    void gnomeShortcutsRemove();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void showGnomeWriteError();
    void createWidgets();
    std::array<QLineEdit*, 3> makeKeyEdits(const QString& prefix, int x);
    // A letter button is usable exactly when no action has its letter.
    void updateLetterButtons();
    void desktopShortcutsCreate();

    QPointer<DesktopShortcuts> desktopShortcuts_;
};

extern ShortcutKeysWindow* theShortcutKeysWindow;

}  // namespace tessarin
