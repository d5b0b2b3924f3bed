#pragma once

#include <QDialog>

namespace tessarin {

// The About window: name, version, logo, help text and the settings controls.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
};

extern TForm2* Form2;

}  // namespace tessarin
