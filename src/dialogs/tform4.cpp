#include "dialogs/tform4.h"

namespace tessarin {

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Tessarin  ショートカットキー設定"));
}

}  // namespace tessarin
