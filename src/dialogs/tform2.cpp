#include "dialogs/tform2.h"

namespace tessarin {

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("about Tessarin "));
}

}  // namespace tessarin
