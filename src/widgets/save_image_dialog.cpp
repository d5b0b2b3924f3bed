/*
 * Builds the picture save dialog and keeps its default suffix in step with the chosen type: a
 * filterSelected connection updates it on each change, and proposeSaveImageName sets it for the
 * current filter before proposing a time-stamp name.
 */
#include "widgets/save_image_dialog.h"

#include <QDateTime>
#include <QFileDialog>
#include <QGuiApplication>
#include <QRegularExpression>

namespace tessarin {

QString saveImageFilterSuffix(const QString& filter) {
    const int star = filter.indexOf(QLatin1String("*."));
    if (star < 0) return QStringLiteral("jpg");
    QString suffix = filter.mid(star + 2);
    // The suffix stops at the first character that is not a letter or digit, so "jpeg(*.jpg
    // *.jpeg)" gives "jpg".
    const int end = suffix.indexOf(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    return end < 0 ? suffix : suffix.left(end);
}

bool useNativeFileDialogs() {
    return QGuiApplication::platformName() == QStringLiteral("windows");
}

QFileDialog* makeSaveImageDialog(QWidget* parent) {
    auto* dialog = new QFileDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Set both ways, so Qt's dialog is used on every platform name except "windows".
    dialog->setOption(QFileDialog::DontUseNativeDialog, !useNativeFileDialogs());
    dialog->setNameFilters({QStringLiteral("jpeg(*.jpg)"), QStringLiteral("png(*.png)")});
    // A name without a suffix gets the chosen type's; a suffix the user types wins.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString& f) {
        dialog->setDefaultSuffix(saveImageFilterSuffix(f));
    });
    return dialog;
}

void proposeSaveImageName(QFileDialog& dialog, const QDateTime& moment) {
    dialog.setDefaultSuffix(saveImageFilterSuffix(dialog.selectedNameFilter()));
    // The C locale's digits whatever the desktop's language.
    dialog.selectFile(QLocale::c().toString(moment, QStringLiteral("yyyyMMdd-HHmmss")));
}

}  // namespace tessarin
