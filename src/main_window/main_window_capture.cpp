#include "main_window/main_window.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "capture/monitor_choice.h"
#include "dialogs/about_window.h"
#include "pins/pin_board.h"
#include "widgets/fit_image_view.h"
#include "widgets/selection_frame.h"

namespace tessarin {

// Capture mode: entering it, the frozen picture, and the return to the tool bar.

std::vector<DisplayBounds> MainWindow::displayList() {
    std::vector<DisplayBounds> list;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        list.push_back({float(g.left()), float(g.top()), float(g.left() + g.width()),
                        float(g.top() + g.height())});
    }
    return list;
}

QPoint MainWindow::toolBarFrameTopLeft() const {
    // The window's own frame margins, not the widget's copy of them: that copy is refreshed
    // only when the window moves or resizes and misses a frame that arrives afterwards.
    const FrameMargins m = currentFrameMargins();
    return geometry().topLeft() - QPoint(m.left, m.top);
}

DisplayChoice MainWindow::toolBarDisplay() const {
    QPoint topLeft = toolBarLeft_ ? toolBarFramePos_ : toolBarFrameTopLeft();
    // A Wayland window is never told where it is, only on which screen: take that screen's
    // corner, so the frozen monitor is the one the tool bar is on.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && screen())
        topLeft = screen()->geometry().topLeft();
    return chooseDisplay(displays_, topLeft.x(), topLeft.y());
}

QScreen* MainWindow::displayScreen(int monitor) const {
    const QList<QScreen*> screens = QGuiApplication::screens();
    return monitor >= 0 && monitor < screens.size() ? screens[monitor] : screen();
}

std::unique_ptr<DesktopDuplication> MainWindow::createCapture(int monitor, const QScreen& screen,
                                                              CaptureUse use) {
    // Qt keeps the top-left in device pixels; the back-end finds the monitor there, as the
    // size may be a pixel off at fractional scales.
    const QRect g = screen.geometry();
    return captureFactory_(
        monitor,
        deviceRectOfScreen(g.left(), g.top(), g.width(), g.height(), screen.devicePixelRatio()),
        use);
}

void MainWindow::enterCaptureMode() {
    captureMode_ = true;
    leaveToolBar();
    // The display is chosen from the list as Qt has it now, in the order of its screens.
    updateDisplays();

    const DisplayChoice choice = toolBarDisplay();
    captureMonitor_ = choice.monitorNum;
    toolBarOffsetX_ = choice.offsetX;
    toolBarOffsetY_ = choice.offsetY;
    frameStartX_ = toolBarOffsetX_ + 15.0f;
    frameStartY_ = toolBarOffsetY_ + 15.0f;

    // Nothing of the tool bar may show in the picture (main_window_look.cpp).
    QScreen* screen = displayScreen(captureMonitor_);
    takeOutOfPicture(screen);

    selectionFrame->setPosition(frameStartX_, frameStartY_);
    selectionFrame->show();
    buttonPanel->hide();

    // The picture may show the old capture object's memory: let go of it before freeing it.
    if (currentCapture) pictureView->fillPicture(kToolBarGrey);
    currentCapture.reset();
    const CaptureUse use = nextCaptureUse_;
    nextCaptureUse_ = CaptureUse::Capture;
    currentCapture = createCapture(captureMonitor_, *screen, use);

    if (currentCapture && currentCapture->isCreated()) {
        watchDesktopAnswer();
        captureStarted_.start();
        captureTimer->start(200);
        // Latency: the full-screen window buffer is written once during the capture delay
        // (queued, so the hide goes out first) instead of at the first paint of the picture.
        QTimer::singleShot(0, pictureView, [this, size = screen->geometry().size()] {
            pictureView->prepareWindowBuffer(size);
        });
    } else {
        // Nothing can be captured: bring the tool bar back rather than leave no window.
        QTimer::singleShot(0, this, [this] { returnWithCaptureError(); });
    }
}

void MainWindow::captureTick() {
    if (!captureTimer->isActive()) return;
    if (!currentCapture || !currentCapture->isCreated()) {
        captureTimer->stop();
        returnWithCaptureError();
        return;
    }
    if (!currentCapture->takeFrame()) {
        // The desktop may be asking the user (portal): wait for its answer, however long.
        if (awaitDesktopAnswer()) return;
        // The first frame may not be ready yet: ask again on the next ticks for a while.
        if (captureStarted_.elapsed() < kCaptureRetryMs) {
            captureTimer->setInterval(kCaptureRetryIntervalMs);
            return;
        }
        captureTimer->stop();
        returnWithCaptureError();
        return;
    }
    const Bitmap* frame = currentCapture->lastFrame();
    // The picture shows the capture object's own memory; it lives until the next entry.
    pictureView->setPicture(QImage(frame->constBits(), frame->width(), frame->height(),
                                   frame->pitch(), QImage::Format_RGB32));
    startFramingHelpers();
    captureTimer->stop();
    captureTimer->setInterval(200);
    if (outOfPicture()) showCaptured();
}

void MainWindow::showCaptured() {
    buttonPanel->hide();
    // The pins are in the picture; above it they would be in the way.
    pinBoard->setPinsShown(false);
    pictureView->setPictureShown(true);
    QScreen* screen = displayScreen(captureMonitor_);
    showPictureFullScreen(screen);
    // Keep the frame on the picture as the view shows it full screen: the picture view fills
    // the whole window then. A window manager sizes the window a moment later; the view may
    // still have the tool bar's size here.
    const QRectF area = pictureView->pictureRectFor(screen->geometry().size());
    selectionFrame->setDragBounds(area);
    const FramePlacement p =
        placeFrameInside(selectionFrame->x() - float(area.left()),
                         selectionFrame->y() - float(area.top()), selectionFrame->width(),
                         selectionFrame->height(), float(area.width()), float(area.height()));
    selectionFrame->setPosition(p.x + float(area.left()), p.y + float(area.top()));
    pictureView->setCursor(Qt::CrossCursor);  // a drag beside the frame draws a new one
    startMarkup();
    placeMarker();
    if (!seeThrough_) {
        markerPanel->show();
        markerPanel->raise();
    }
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    preloadTextReading();
}

void MainWindow::returnWithCaptureError() {
    returnToToolBar();
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tessarin"),
                                tr("画面をキャプチャーできませんでした"), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("captureErrorMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void MainWindow::leaveToolBar() {
    if (toolBarLeft_) return;
    toolBarLeft_ = true;
    toolBarMargins_ = currentFrameMargins();
    toolBarFramePos_ = toolBarFrameTopLeft();
}

void MainWindow::restoreToolBar() {
    // The window manager puts back the tool bar's geometry it kept when the window was mapped
    // full screen; the same geometry is asked for again for a manager that does not, and for
    // none. The client goes where the old frame margins put it, with the size they leave: right
    // after full screen the window has no frame, and margins of 0 would misplace it.
    setWindowState(windowState() & ~(Qt::WindowFullScreen | Qt::WindowMinimized));
    backToToolBarLook();
    buttonPanel->show();
    markerPanel->hide();
    pictureView->setPictureShown(false);
    const ClientRect r = toolBarClientRect(
        toolBarFramePos_.x(), toolBarFramePos_.y(), toolBarMargins_, look_.frameUnreported,
        kToolBarWidth, kToolBarHeight, kMinimumClientWidth, kMinimumClientHeight);
    if (!sizeOnceRestored(QSize(r.width, r.height))) {
        setFixedSize(r.width, r.height);
        setGeometry(r.x, r.y, r.width, r.height);
    }
    appliedFrameMargins_ = toolBarMargins_;
    toolBarLeft_ = false;
    show();
}

void MainWindow::returnToToolBar() {
    if (toolBarLeft_) holdFrameUntilRestored();
    pictureView->fillPicture(kToolBarGrey);
    captureTimer->stop();
    // Given up while the desktop answers: its request is withdrawn (the desktop's question
    // closes), and a late answer is not waited for.
    if (awaitingDesktop_) currentCapture.reset();
    endDesktopWait();
    captureTimer->setInterval(200);
    if (toolBarLeft_) {
        restoreToolBar();
    } else {
        // Already the tool bar: it keeps its place, wherever the user has put it.
        buttonPanel->show();
        markerPanel->hide();
        show();
        setOuterSize(kToolBarWidth, kToolBarHeight);
    }
    selectionFrame->setDragBounds(QRectF());
    selectionFrame->setPosition(15, 15);
    selectionFrame->setWidth(70);
    selectionFrame->setHeight(70);
    selectionFrame->hide();
    hideSizeLabel();
    endFramingHelpers();
    pictureView->unsetCursor();
    cancelTextReading();
    endMarkup();
    pinBoard->setPinsShown(true);
    captureMode_ = false;
}

void MainWindow::returnMenuClicked() {
    returnToToolBar();
}

void MainWindow::frameColourMenuClicked() {
    if (theAboutWindow) theAboutWindow->exec();
}

bool MainWindow::captureShown() const {
    return captureMode_ && isVisible() && !captureTimer->isActive() &&
           !pictureView->picture().isNull();
}

}  // namespace tessarin
