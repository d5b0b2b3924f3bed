#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include "main_window/main_window.h"
#include "markup/mark_painter.h"
#include "markup/markup_document.h"
#include "markup/markup_editor.h"
#include "text_recognition/text_recognition_worker.h"
#include "text_recognition/text_recognizer.h"
#include "widgets/error_report.h"
#include "widgets/fit_image_view.h"
#include "widgets/front_dialog.h"
#include "widgets/text_result_view.h"

namespace tessarin {

// The text in the framed pixels ([F4]) and the colour of the pixel under the pointer ([I]),
// copied to the clipboard as plain text. The text is read off the GUI thread; while it is read a
// sign over the picture says so, and [Esc] stops it.

void MainWindow::setUpTextCopy() {
    // Where the program has no engine (the Windows build) the item is not there.
    if (textRecognitionAvailable()) {
        copyTextAction = contextMenu->addAction(tr("文字をコピー\tF4"));
        copyTextAction->setObjectName(QStringLiteral("copyTextAction"));
        connect(copyTextAction, &QAction::triggered, this,
                [this] { runGuarded(this, [this] { copyTextMenuClicked(); }); });
    }
    copyColourAction = contextMenu->addAction(tr("ポインターの色をコピー\tI"));
    copyColourAction->setObjectName(QStringLiteral("copyColourAction"));
    connect(copyColourAction, &QAction::triggered, this,
            [this] { runGuarded(this, [this] { copyPointerColour(); }); });
    connect(contextMenu, &QMenu::aboutToShow, this, [this] {
        if (copyTextAction) copyTextAction->setEnabled(captureShown() && !readingText());
        copyColourAction->setEnabled(captureShown());
    });
    readingSign = new QLabel(tr("文字を読み取っています… [Esc] で中止"), pictureView);
    readingSign->setObjectName(QStringLiteral("readingSign"));
    readingSign->setAttribute(Qt::WA_TransparentForMouseEvents);
    readingSign->hide();
}

bool MainWindow::readingText() const {
    return readingSign && readingSign->isVisible();
}

void MainWindow::copyTextMenuClicked() {
    if (!captureShown() || !textRecognitionAvailable() || readingText()) return;
    // The picture's own pixels: marks are not text of the region. What a redaction hides stays
    // hidden, though: those boxes go into the picture that is read.
    std::vector<Mark> hiding;
    for (const Mark& m : markupEditor->document().marks()) {
        if (m.kind == MarkKind::Redaction || m.kind == MarkKind::Pixelate) hiding.push_back(m);
    }
    const CropRect r = frameCrop();
    const QImage& picture = pictureView->picture();
    if (!hiding.empty() && !picture.isNull())
        cropBitmap = renderMarkedCrop(picture, QRect(r.left, r.top, r.width, r.height), hiding);
    else
        copyRegion(false);
    if (!textWorker_) {
        textWorker_ = new TextRecognitionWorker(this);
        connect(textWorker_, &TextRecognitionWorker::finished, this,
                [this](const TextRecognitionResult& result) {
                    runGuarded(this, [this, &result] { textRead(result); });
                });
    }
    textWorker_->request(cropBitmap, ++textRequest_);
    lastTextReading_.start();
    readingSign->adjustSize();
    readingSign->move((pictureView->width() - readingSign->width()) / 2,
                      (pictureView->height() - readingSign->height()) / 2);
    readingSign->show();
    readingSign->raise();
}

void MainWindow::preloadTextReading() {
    // Only where text was read in the last few minutes: the engine stays unloaded for a user
    // who reads text now and then, not at every capture. Loaded a moment after the picture is
    // on screen, on the engine's thread, so that the first paint does not share the processor
    // with it.
    constexpr qint64 kReadingRecentlyMs = 10 * 60 * 1000;
    if (!textWorker_ || !lastTextReading_.isValid() ||
        lastTextReading_.elapsed() > kReadingRecentlyMs)
        return;
    QTimer::singleShot(300, textWorker_, [this] {
        if (captureMode_) textWorker_->preload();
    });
}

void MainWindow::cancelTextReading() {
    if (!readingText()) return;
    ++textRequest_;  // an answer already on its way is dropped
    if (textWorker_) textWorker_->cancel();
    readingSign->hide();
}

void MainWindow::textRead(const TextRecognitionResult& result) {
    if (result.id != textRequest_ || !readingText()) return;
    readingSign->hide();
    if (!result.ok()) {
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Tessarin"),
                                    result.error, QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("textError"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        openInFront(box);
        return;
    }
    QGuiApplication::clipboard()->setText(result.text);
    rememberRegion();
    auto* view = new TextResultView(result.text, result.note, this);
    view->setObjectName(QStringLiteral("textResult"));
    view->setAttribute(Qt::WA_DeleteOnClose);
    openInFront(view);
}

void MainWindow::copyPointerColour() {
    if (!captureShown()) return;
    const QImage& picture = pictureView->picture();
    QPoint pixel = pointerPixel_;
    if (pixel.x() < 0) pixel = picturePixelAt(pictureView->mapFromGlobal(QCursor::pos()));
    if (picture.isNull() || !picture.rect().contains(pixel)) return;
    const QString text = QColor(picture.pixel(pixel)).name(QColor::HexRgb).toUpper();
    QGuiApplication::clipboard()->setText(text);
    // Said where the frame's size is said.
    showFrameNote(tr("%1 をコピーしました").arg(text));
}

}  // namespace tessarin
