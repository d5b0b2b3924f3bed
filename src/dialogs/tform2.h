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
class TForm2 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm2(QWidget* parent = nullptr);

    void ColorComboBox1Change();
    void Button1Click();
    void rbtnKiiOnClick();
    void rbtnKiiOffClick();

    QLabel* ImageViewer1 = nullptr;
    QLabel* lblExeName = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label1 = nullptr;
    NamedColorComboBox* ColorComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QRadioButton* rbtnKiiOn = nullptr;
    QRadioButton* rbtnKiiOff = nullptr;

  private:
    void FormCreate();
};

extern TForm2* Form2;

}  // namespace tessarin
