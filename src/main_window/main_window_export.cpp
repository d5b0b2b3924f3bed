#include "main_window/main_window.h"

#include <QDateTime>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <new>

#include "export/image_export.h"
#include "markup/markup_editor.h"
#include "widgets/fit_image_view.h"
#include "widgets/front_dialog.h"
#include "widgets/save_image_dialog.h"
#include "widgets/selection_frame.h"

namespace tessarin {

// Region export: the crop, the clipboard and the save dialog.

void MainWindow::copyRegion(bool withMarks) {
    // The frame is in view units; the crop is in picture pixels (more of them at a display
    // scale above 100 %). With no picture yet, units are taken as pixels.
    const QImage& picture = pictureView->picture();
    const CropRect r = frameCrop();
    const QRect crop(r.left, r.top, r.width, r.height);
    // The marks, drawn once at the picture's resolution over a copy of the framed pixels (a
    // text being typed or a shape being drawn is finished first); the frame stays on the
    // picture, so that copy is the whole crop.
    if (withMarks && markupEditor && !picture.isNull() && picture.rect().contains(crop) &&
        (hasMarks() || markupEditor->isTyping() || markupEditor->isDragging())) {
        cropBitmap = markupEditor->renderCrop(picture, crop);
        return;
    }
    cropBitmap = QImage(r.width, r.height, QImage::Format_RGB32);
    if (cropBitmap.isNull() && r.width > 0 && r.height > 0) throw std::bad_alloc();
    // Pixels the picture does not cover take the picture's fill colour (grey in the tool bar
    // state), so no part of the result is ever uninitialised memory.
    const QRgb fill = pictureView->isSolidFill() ? pictureView->solidColor() : kToolBarGrey;
    copyClipped(picture.isNull() ? nullptr : picture.constBits(), picture.width(), picture.height(),
                picture.bytesPerLine(), r, cropBitmap.bits(), cropBitmap.width(),
                cropBitmap.height(), cropBitmap.bytesPerLine(), fill);
}

void MainWindow::pictureScale(QRectF& area, double& scaleX, double& scaleY) const {
    const QSize size = pictureView->pictureSize();
    area = pictureView->pictureRect();
    const bool scaled = !size.isEmpty() && area.width() > 0 && area.height() > 0;
    scaleX = scaled ? size.width() / area.width() : 1.0;
    scaleY = scaled ? size.height() / area.height() : 1.0;
}

CropRect MainWindow::frameCrop() const {
    QRectF area;
    double sx = 1, sy = 1;
    pictureScale(area, sx, sy);
    return cropRectangle(selectionFrame->x() - area.left(), selectionFrame->y() - area.top(),
                         selectionFrame->width(), selectionFrame->height(), sx, sy);
}

void MainWindow::copyMenuClicked() {
    if (!captureShown()) return;
    copyRegion();
    copyImageToClipboard(cropBitmap);
    rememberRegion();
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Tessarin"),
                                tr("クリップボードにコピーしました"), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("copiedMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::Ok);
    // Over the full-screen window, which may keep the keyboard: the confirmation takes it.
    openInFront(box);
}

void MainWindow::saveMenuClicked() {
    if (!captureShown()) return;
    copyRegion();
    if (!saveDialog) {
        saveDialog = makeSaveImageDialog(this);
        saveDialog->setObjectName(QStringLiteral("saveDialog"));
    }
    saveDialog->setDefaultSuffix(saveImageFilterSuffix(saveDialog->selectedNameFilter()));
    showSaveDialog();
    if (execInFront(*saveDialog) != QDialog::Accepted) return;
    const QStringList files = saveDialog->selectedFiles();
    if (files.isEmpty()) return;
    saveImageFile(cropBitmap, files.first());
    rememberRegion();
}

void MainWindow::showSaveDialog() {
    // Every opening proposes the moment's time stamp, replacing whatever was chosen before.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    const std::string name =
        timestampName(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    saveDialog->selectFile(QString::fromStdString(name));
}

}  // namespace tessarin
