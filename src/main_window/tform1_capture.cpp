#include "main_window/tform1.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "capture/monitor_choice.h"
#include "dialogs/tform2.h"
#include "widgets/fit_image_view.h"
#include "widgets/selection_frame.h"

namespace tessarin {

// Capture mode: entering it, the frozen picture, and the return to the tool bar.

std::vector<DisplayBounds> TForm1::displayList() {
    std::vector<DisplayBounds> list;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        list.push_back({float(g.left()), float(g.top()), float(g.left() + g.width()),
                        float(g.top() + g.height())});
    }
    return list;
}

QPoint TForm1::toolBarFrameTopLeft() const {
    // The window's own frame margins, not the widget's copy of them: that copy is refreshed
    // only when the window moves or resizes and misses a frame that arrives afterwards.
    const FrameMargins m = currentFrameMargins();
    return geometry().topLeft() - QPoint(m.left, m.top);
}

DisplayChoice TForm1::toolBarDisplay() const {
    QPoint topLeft = toolBarLeft_ ? toolBarFramePos_ : toolBarFrameTopLeft();
    // A Wayland window is never told where it is, only on which screen: take that screen's
    // corner, so the frozen monitor is the one the tool bar is on.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && screen())
        topLeft = screen()->geometry().topLeft();
    return chooseDisplay(displays_, topLeft.x(), topLeft.y());
}

QScreen* TForm1::displayScreen(int monitor) const {
    const QList<QScreen*> screens = QGuiApplication::screens();
    return monitor >= 0 && monitor < screens.size() ? screens[monitor] : screen();
}

std::unique_ptr<TFMXDesktopDuplication> TForm1::createCapture(int monitor, const QScreen& screen,
                                                              CaptureUse use) {
    // Qt keeps the top-left in device pixels; the back-end finds the monitor there, as the
    // size may be a pixel off at fractional scales.
    const QRect g = screen.geometry();
    return captureFactory_(
        monitor,
        deviceRectOfScreen(g.left(), g.top(), g.width(), g.height(), screen.devicePixelRatio()),
        use);
}

void TForm1::gamenGetModo() {
    gamenModo = true;
    leaveToolBar();
    // The display is chosen from the list as Qt has it now, in the order of its screens.
    updateDisplays();

    const DisplayChoice choice = toolBarDisplay();
    monitorNum = choice.monitorNum;
    offsetX = choice.offsetX;
    offsetY = choice.offsetY;
    selStartX = offsetX + 15.0f;
    selStartY = offsetY + 15.0f;

    // Nothing of the tool bar may show in the picture (tform1_look.cpp).
    QScreen* screen = displayScreen(monitorNum);
    takeOutOfPicture(screen);

    Selection1->setPosition(selStartX, selStartY);
    Selection1->show();
    Panel2->hide();

    // The picture may show the old capture object's memory: let go of it before freeing it.
    if (DesktopDuplication) Image1->fillPicture(kToolBarGrey);
    DesktopDuplication.reset();
    const CaptureUse use = nextCaptureUse_;
    nextCaptureUse_ = CaptureUse::Capture;
    DesktopDuplication = createCapture(monitorNum, *screen, use);

    if (DesktopDuplication && DesktopDuplication->isCreated()) {
        watchDesktopAnswer();
        captureStarted_.start();
        timChap->start(200);
        // Latency: the full-screen window buffer is written once during the capture delay
        // (queued, so the hide goes out first) instead of at the first paint of the picture.
        QTimer::singleShot(0, Image1, [this, size = screen->geometry().size()] {
            Image1->prepareWindowBuffer(size);
        });
    } else {
        // Nothing can be captured: bring the tool bar back rather than leave no window.
        QTimer::singleShot(0, this, [this] { returnWithCaptureError(); });
    }
}

void TForm1::timChapTimer() {
    if (!timChap->isActive()) return;
    if (!DesktopDuplication || !DesktopDuplication->isCreated()) {
        timChap->stop();
        returnWithCaptureError();
        return;
    }
    if (!DesktopDuplication->FrameGet()) {
        // The desktop may be asking the user (portal): wait for its answer, however long.
        if (awaitDesktopAnswer()) return;
        // The first frame may not be ready yet: ask again on the next ticks for a while.
        if (captureStarted_.elapsed() < kCaptureRetryMs) {
            timChap->setInterval(kCaptureRetryIntervalMs);
            return;
        }
        timChap->stop();
        returnWithCaptureError();
        return;
    }
    const Bitmap* frame = DesktopDuplication->Bitmap();
    // The picture shows the capture object's own memory; it lives until the next entry.
    Image1->setPicture(QImage(frame->constBits(), frame->width(), frame->height(), frame->pitch(),
                              QImage::Format_RGB32));
    startFramingHelpers();
    timChap->stop();
    timChap->setInterval(200);
    if (outOfPicture()) showCaptured();
}

void TForm1::showCaptured() {
    Panel2->hide();
    Image1->setPictureShown(true);
    QScreen* screen = displayScreen(monitorNum);
    showPictureFullScreen(screen);
    // Keep the frame on the picture as the view shows it full screen: the picture view fills
    // the whole window then. A window manager sizes the window a moment later; the view may
    // still have the tool bar's size here.
    const QRectF area = Image1->pictureRectFor(screen->geometry().size());
    Selection1->setDragBounds(area);
    const FramePlacement p = placeFrameInside(
        Selection1->x() - float(area.left()), Selection1->y() - float(area.top()),
        Selection1->width(), Selection1->height(), float(area.width()), float(area.height()));
    Selection1->setPosition(p.x + float(area.left()), p.y + float(area.top()));
    Image1->setCursor(Qt::CrossCursor);  // a drag beside the frame draws a new one
    placeMarker();
    if (!seeThrough_) {
        Panel4->show();
        Panel4->raise();
    }
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void TForm1::returnWithCaptureError() {
    reSeto();
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tessarin"),
                                tr("画面をキャプチャーできませんでした"), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("captureErrorMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void TForm1::leaveToolBar() {
    if (toolBarLeft_) return;
    toolBarLeft_ = true;
    toolBarMargins_ = currentFrameMargins();
    toolBarFramePos_ = toolBarFrameTopLeft();
}

void TForm1::restoreToolBar() {
    // The window manager puts back the tool bar's geometry it kept when the window was mapped
    // full screen; the same geometry is asked for again for a manager that does not, and for
    // none. The client goes where the old frame margins put it, with the size they leave: right
    // after full screen the window has no frame, and margins of 0 would misplace it.
    setWindowState(windowState() & ~(Qt::WindowFullScreen | Qt::WindowMinimized));
    backToToolBarLook();
    Panel2->show();
    Panel4->hide();
    Image1->setPictureShown(false);
    const ClientRect r =
        framedClientRect(toolBarFramePos_.x(), toolBarFramePos_.y(), toolBarMargins_, kToolBarWidth,
                         kToolBarHeight, kMinimumClientWidth, kMinimumClientHeight);
    if (!sizeOnceRestored(QSize(r.width, r.height))) {
        setFixedSize(r.width, r.height);
        setGeometry(r.x, r.y, r.width, r.height);
    }
    appliedFrameMargins_ = toolBarMargins_;
    toolBarLeft_ = false;
    show();
}

void TForm1::reSeto() {
    Image1->fillPicture(kToolBarGrey);
    timChap->stop();
    awaitingDesktop_ = false;
    timChap->setInterval(200);
    if (toolBarLeft_) {
        restoreToolBar();
    } else {
        // Already the tool bar: it keeps its place, wherever the user has put it.
        Panel2->show();
        Panel4->hide();
        show();
        setOuterSize(kToolBarWidth, kToolBarHeight);
    }
    Selection1->setDragBounds(QRectF());
    Selection1->setPosition(15, 15);
    Selection1->setWidth(70);
    Selection1->setHeight(70);
    Selection1->hide();
    hideSizeLabel();
    endFramingHelpers();
    Image1->unsetCursor();
    gamenModo = false;
}

void TForm1::mnReturnMainClick() {
    reSeto();
}

void TForm1::mnIroHenkoClick() {
    if (Form2) Form2->exec();
}

bool TForm1::captureShown() const {
    return gamenModo && isVisible() && !timChap->isActive() && !Image1->picture().isNull();
}

}  // namespace tessarin
