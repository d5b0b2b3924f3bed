/*
 * Turns an error message into a critical message box titled Tessarin and shows it in front with
 * execInFront until the user closes it.
 */
#include "widgets/error_report.h"

#include <QMessageBox>

#include "widgets/front_dialog.h"

namespace tessarin {

QString errorReportText(const QString& message) {
    // "Disk full" becomes "Disk full."; "Done!" stays, as '!' codes below '.'.
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

void showErrorReport(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tessarin"), errorReportText(text),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("errorReport"));
    execInFront(box);
}

}  // namespace tessarin
