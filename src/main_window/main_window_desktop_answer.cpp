#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "desktop/desktop_session.h"
#include "main_window/main_window.h"

namespace tessarin {

// Capture objects whose picture is the answer of the desktop portal: the desktop may ask the
// user first, so the capture waits for the answer as long as a person may take to answer,
// with a notice that lets the user give up, and a refusal gets its own message.

namespace {

// The desktop's name as the user knows it, from the session's XDG_CURRENT_DESKTOP.
QString desktopName() {
    const DesktopSession session = currentDesktopSession();
    if (session.gnome) return QStringLiteral("GNOME");
    if (session.kde) return QStringLiteral("KDE Plasma");
    return QCoreApplication::translate("tessarin::MainWindow", "デスクトップ");
}

// The portal keeps the answer in its permission store (table and entry "screenshot"), under
// the application id "" that every program outside a sandbox shares. Removing it makes the
// desktop ask again at the next capture.
const QString kForgetAnswer = QStringLiteral(
    "gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore "
    "--object-path /org/freedesktop/impl/portal/PermissionStore "
    "--method org.freedesktop.impl.portal.PermissionStore.DeletePermission "
    "screenshot screenshot ''");

}  // namespace

void MainWindow::watchDesktopAnswer() {
    DesktopDuplication* capture = currentCapture.get();
    capture->setFrameNotify([this, capture] {
        // Through the event loop: the answer arrives inside the capture object's own call.
        QTimer::singleShot(0, this, [this, capture] {
            if (!awaitingDesktop_ || currentCapture.get() != capture) return;
            endDesktopWait();
            captureTimer->start(0);
        });
    });
}

void MainWindow::setDesktopWaitTimes(int noticeAfterMs, int limitMs) {
    desktopWaitNoticeMs_ = noticeAfterMs;
    desktopWaitLimitMs_ = limitMs;
}

void MainWindow::startDesktopWait() {
    if (awaitingDesktop_) return;
    awaitingDesktop_ = true;
    // The tool bar is out of the picture meanwhile (hidden, or drawn with nothing): the notice
    // is how the user gets out. It shows only after a moment, as a desktop that does not ask
    // answers at once, and the notice must not be in that picture.
    if (!desktopWaitNoticeTimer_) {
        desktopWaitNoticeTimer_ = new QTimer(this);
        desktopWaitNoticeTimer_->setSingleShot(true);
        connect(desktopWaitNoticeTimer_, &QTimer::timeout, this,
                &MainWindow::showDesktopWaitNotice);
        desktopWaitLimitTimer_ = new QTimer(this);
        desktopWaitLimitTimer_->setSingleShot(true);
        connect(desktopWaitLimitTimer_, &QTimer::timeout, this, &MainWindow::desktopWaitTimedOut);
    }
    desktopWaitNoticeTimer_->start(desktopWaitNoticeMs_);
    desktopWaitLimitTimer_->start(desktopWaitLimitMs_);
}

void MainWindow::endDesktopWait() {
    awaitingDesktop_ = false;
    if (desktopWaitNoticeTimer_) {
        desktopWaitNoticeTimer_->stop();
        desktopWaitLimitTimer_->stop();
    }
    if (desktopWaitNotice) desktopWaitNotice->hide();
}

void MainWindow::showDesktopWaitNotice() {
    if (!awaitingDesktop_) return;
    if (!desktopWaitNotice) {
        // A window of its own, not the tool bar's child: the tool bar may be hidden (or
        // unmapped) while the desktop answers.
        desktopWaitNotice = new QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
        desktopWaitNotice->setObjectName(QStringLiteral("desktopWaitNotice"));
        desktopWaitNotice->setWindowTitle(QStringLiteral("Tessarin"));
        auto* layout = new QVBoxLayout(desktopWaitNotice);
        auto* text = new QLabel(tr("デスクトップの応答を待っています"), desktopWaitNotice);
        layout->addWidget(text);
        auto* cancel = new QPushButton(tr("キャンセル"), desktopWaitNotice);
        cancel->setObjectName(QStringLiteral("cancelDesktopWait"));
        layout->addWidget(cancel, 0, Qt::AlignRight);
        // The button, [Esc] and the window's close box all give up the wait.
        connect(cancel, &QPushButton::clicked, desktopWaitNotice, &QDialog::reject);
        connect(desktopWaitNotice, &QDialog::rejected, this, [this] {
            if (awaitingDesktop_) cancelDesktopWait();
        });
    }
    if (toolBarLeft_) desktopWaitNotice->move(toolBarFramePos_);
    desktopWaitNotice->show();
    desktopWaitNotice->raise();
    desktopWaitNotice->activateWindow();
}

void MainWindow::cancelDesktopWait() {
    if (!awaitingDesktop_) return;
    // returnToToolBar withdraws the request (the capture object goes).
    returnToToolBar();
}

void MainWindow::desktopWaitTimedOut() {
    if (!awaitingDesktop_) return;
    cancelDesktopWait();
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Tessarin"),
                        tr("デスクトップから応答がありませんでした"), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("desktopSilentMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

bool MainWindow::awaitDesktopAnswer() {
    switch (currentCapture->progress()) {
        case CaptureProgress::Working:
            return false;
        case CaptureProgress::AwaitingDesktop:
            // One request per capture: no retries while the desktop answers.
            captureTimer->stop();
            startDesktopWait();
            return true;
        case CaptureProgress::Refused:
            captureTimer->stop();
            returnWithCaptureRefused();
            return true;
        case CaptureProgress::Cancelled:
            // The user closed the desktop's own dialog: nothing to say.
            captureTimer->stop();
            returnToToolBar();
            return true;
        case CaptureProgress::Failed:
            captureTimer->stop();
            returnWithCaptureError();
            return true;
    }
    return false;
}

void MainWindow::returnWithCaptureRefused() {
    returnToToolBar();
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tessarin"),
                                tr("デスクトップが画面のキャプチャーを拒否しました"),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("captureRefusedMessage"));
    box->setInformativeText(
        tr("%1 は、画面のキャプチャーを許可するかどうかの答え（「拒否」）を保存しています。"
           "もう一度確認させるには、端末で次のコマンドを実行してから、もう一度"
           "キャプチャーしてください。\n\n%2\n\n"
           "「デスクトップの撮影画面で撮る」を押すと、%1 自身の撮影画面で今すぐ撮れます。")
            .arg(desktopName(), kForgetAnswer));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* interactive =
        box->addButton(tr("デスクトップの撮影画面で撮る"), QMessageBox::ActionRole);
    interactive->setObjectName(QStringLiteral("interactiveCapture"));
    connect(interactive, &QPushButton::clicked, this, [this] {
        if (captureMode_) return;
        nextCaptureUse_ = CaptureUse::Interactive;
        enterCaptureMode();
    });
    // [Esc] and [Return] close it as the other messages' OK does: the desktop's dialog only
    // opens when its button is chosen on purpose.
    interactive->setAutoDefault(false);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

}  // namespace tessarin
