#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tessarin {

class NamedColorComboBox;

// The About window: name, version, logo and help text, and the settings controls (key
// monitoring on/off, frame colour, the way to the shortcut key window). Made once, shown
// modally; closing it hides it with every choice in force.
class AboutWindow : public QDialog {
    Q_OBJECT
  public:
    explicit AboutWindow(QWidget* parent = nullptr);

    void colourComboChanged();
    void shortcutKeysButtonClicked();
    void keyMonitoringOnClicked();
    void keyMonitoringOffClicked();

    QLabel* logoView = nullptr;
    QLabel* programNameLabel = nullptr;
    QPlainTextEdit* descriptionText = nullptr;
    QLabel* frameColourLabel = nullptr;
    NamedColorComboBox* colourCombo = nullptr;
    QPushButton* shortcutKeysButton = nullptr;
    QRadioButton* keyMonitoringOn = nullptr;
    QRadioButton* keyMonitoringOff = nullptr;

  private:
    void createWidgets();
};

extern AboutWindow* theAboutWindow;

}  // namespace tessarin
