#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "desktop/desktop_session.h"
#include "main_window/main_window.h"

namespace tessarin {

// Capture objects whose picture is the answer of the desktop portal: the desktop may ask the
// user first, so the capture waits for the answer without a time limit, and a refusal gets its
// own message.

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
            awaitingDesktop_ = false;
            captureTimer->start(0);
        });
    });
}

bool MainWindow::awaitDesktopAnswer() {
    switch (currentCapture->progress()) {
        case CaptureProgress::Working:
            return false;
        case CaptureProgress::AwaitingDesktop:
            // One request per capture: no retries while the desktop answers.
            captureTimer->stop();
            awaitingDesktop_ = true;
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
    // [Esc] closes it as the other messages' OK does (with two buttons Qt picks none for it).
    box->setEscapeButton(QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

}  // namespace tessarin
