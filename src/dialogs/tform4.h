#pragma once

#include <QDialog>

namespace tessarin {

// The shortcut key settings window: the three letters and the letter colour.
class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
};

extern TForm4* Form4;

}  // namespace tessarin
