#include <QAction>
#include <QCursor>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QMenu>
#include <QPromise>
#include <QScreen>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "capture/monitor_choice.h"
#include "main_window/framing_rules.h"
#include "main_window/main_window.h"
#include "settings/framing_settings.h"
#include "widgets/error_report.h"
#include "widgets/fit_image_view.h"
#include "widgets/loupe.h"
#include "widgets/rect_outline.h"
#include "widgets/selection_frame.h"

namespace tessarin {

// Capture mode's framing helpers: the loupe beside the pointer, the window under the pointer
// outlined and framed by a click, and the region of the last copy or save put back with [R].
// They are drawn over the picture by widgets of their own and only ever change the frame, which
// the crop reads in picture pixels: nothing of them can reach the copied or saved picture.

namespace {
constexpr float kLoupeGap = 16.0f;  // between the pointer and the loupe, in view units
}  // namespace

void MainWindow::setUpFramingHelpers() {
    windowOutline = new RectOutline(pictureView);
    loupe = new Loupe(pictureView);
    // Moves over the picture without a button reach the frame's watch of its parent.
    pictureView->setMouseTracking(true);
    connect(selectionFrame, &SelectionFrame::pointerAt, this,
            [this](QPointF at) { runGuarded(this, [&] { pointerOnPicture(at); }); });
    connect(selectionFrame, &SelectionFrame::clickedBeside, this,
            [this](QPointF at) { runGuarded(this, [&] { frameWindowAt(at); }); });
    connect(selectionFrame, &SelectionFrame::pointerLeft, this, [this] {
        if (!selectionFrame->buttonHeld()) loupe->hide();
        windowOutline->hide();
    });

    // After the menu's five items, each with its key beside it.
    contextMenu->addSeparator();
    lastRegionAction = contextMenu->addAction(tr("前回の範囲を選択\tR"));
    lastRegionAction->setObjectName(QStringLiteral("lastRegionAction"));
    loupeAlwaysAction = contextMenu->addAction(tr("拡大鏡を常に表示\tM"));
    loupeAlwaysAction->setObjectName(QStringLiteral("loupeAlwaysAction"));
    loupeAlwaysAction->setCheckable(true);
    connect(contextMenu, &QMenu::aboutToShow, this, [this] {
        lastRegionAction->setEnabled(lastRegion.has_value() && captureShown());
        loupeAlwaysAction->setChecked(magnifierMode == MagnifierMode::Always);
    });
    connect(lastRegionAction, &QAction::triggered, this,
            [this] { runGuarded(this, [this] { lastRegionMenuClicked(); }); });
    connect(loupeAlwaysAction, &QAction::triggered, this,
            [this] { runGuarded(this, [this] { loupeAlwaysMenuClicked(); }); });

    windowList_ = WindowList::create(QGuiApplication::platformName().toStdString());
}

void MainWindow::setLoupeEnabled(bool enabled) {
    loupeEnabled_ = enabled;
    if (!enabled) loupe->hide();
}

void MainWindow::startFramingHelpers() {
    pictureWindows_.clear();
    pictureWindowsPending_ = false;
    const int round = ++windowListRound_;
    if (!windowList_) return;
    const QScreen* screen = displayScreen(captureMonitor_);
    const QSize picture = pictureView->pictureSize();
    if (!screen || picture.isEmpty()) return;
    // The picture starts at the monitor's top-left corner in device pixels and holds one pixel
    // per device pixel, which is what the window list gives.
    const QRect g = screen->geometry();
    const DesktopRect monitor =
        deviceRectOfScreen(g.left(), g.top(), g.width(), g.height(), screen->devicePixelRatio());
    // The list takes several answers of the display server: it is asked on a thread of its own,
    // so the picture shows at once; until the list has come, a click beside the frame frames
    // nothing.
    if (!windowListThread_) {
        windowListThread_ = std::make_unique<QThreadPool>();
        windowListThread_->setMaxThreadCount(1);
    }
    using Windows = std::vector<DesktopRect>;
    auto promise = std::make_shared<QPromise<Windows>>();
    auto* watcher = new QFutureWatcher<Windows>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, round, monitor, picture] {
        watcher->deleteLater();
        if (round != windowListRound_) return;  // capture mode has ended or begun again since
        pictureWindowsPending_ = false;
        if (watcher->future().resultCount() == 0) return;
        pictureWindows_ = windowsOnPicture(watcher->result(), monitor.left, monitor.top,
                                           picture.width(), picture.height());
    });
    watcher->setFuture(promise->future());
    promise->start();
    pictureWindowsPending_ = true;
    windowListThread_->start([promise, list = windowList_, own = std::uintptr_t(winId())] {
        try {
            promise->addResult(list->topLevelWindows(own));
        } catch (const std::exception&) {
            // No list: the picture shows all the same; a click beside the frame frames nothing.
        }
        promise->finish();
    });
}

void MainWindow::endFramingHelpers() {
    ++windowListRound_;  // an answer still to come is for a capture that is over
    pictureWindowsPending_ = false;
    loupe->clear();
    windowOutline->hide();
    pictureWindows_.clear();
}

QPoint MainWindow::picturePixelAt(QPointF viewPoint) const {
    QRectF area;
    double sx = 1, sy = 1;
    pictureScale(area, sx, sy);
    const QSize size = pictureView->pictureSize();
    // A point on the picture's last, partly covered view unit still names its last pixel.
    const int x = pictureCoordinate(viewPoint.x(), area.left(), sx);
    const int y = pictureCoordinate(viewPoint.y(), area.top(), sy);
    return {std::clamp(x, 0, std::max(0, size.width() - 1)),
            std::clamp(y, 0, std::max(0, size.height() - 1))};
}

std::optional<CropRect> MainWindow::windowUnder(QPointF viewPoint) const {
    if (pictureWindows_.empty()) return std::nullopt;
    const QPoint pixel = picturePixelAt(viewPoint);
    return windowAt(pictureWindows_, pixel.x(), pixel.y());
}

void MainWindow::pointerOnPicture(QPointF viewPoint) {
    if (!captureShown()) return;
    pointerPixel_ = picturePixelAt(viewPoint);
    const bool held = selectionFrame->buttonHeld();
    if (loupeEnabled_ && (held || magnifierMode == MagnifierMode::Always)) {
        loupe->setPixel(pictureView->picture(), pointerPixel_);
        const ViewRect place =
            loupePlace(float(viewPoint.x()), float(viewPoint.y()), float(loupe->width()),
                       float(loupe->height()), float(pictureView->width()),
                       float(pictureView->height()), kLoupeGap);
        // On whole device pixels, so that every cell is the same number of them.
        const double ratio = loupe->devicePixelRatioF();
        loupe->move(deviceAlignedUnits(int(std::floor(place.x)), ratio),
                    deviceAlignedUnits(int(std::floor(place.y)), ratio));
        if (!loupe->isVisible()) {
            loupe->show();
            loupe->raise();
        }
    } else {
        loupe->hide();
    }

    // Beside the frame, the window under the pointer; none while the mouse drags.
    const std::optional<CropRect> window =
        held || selectionFrame->hits(viewPoint) ? std::nullopt : windowUnder(viewPoint);
    if (!window) {
        windowOutline->hide();
        return;
    }
    QRectF area;
    double sx = 1, sy = 1;
    pictureScale(area, sx, sy);
    const QPointF topLeft(area.left() + window->left / sx, area.top() + window->top / sy);
    const QPointF bottomRight(area.left() + (window->left + window->width) / sx,
                              area.top() + (window->top + window->height) / sy);
    const QRect r(QPoint(int(std::floor(topLeft.x())), int(std::floor(topLeft.y()))),
                  QPoint(int(std::ceil(bottomRight.x())) - 1, int(std::ceil(bottomRight.y())) - 1));
    windowOutline->showAt(r, selectionFrame);
}

void MainWindow::frameWindowAt(QPointF viewPoint) {
    if (!captureShown()) return;
    const std::optional<CropRect> window = windowUnder(viewPoint);
    if (!window) return;
    QRectF area;
    double sx = 1, sy = 1;
    pictureScale(area, sx, sy);
    const QSize size = pictureView->pictureSize();
    setFrameCrop(fitToPicture(*window, size.width(), size.height(),
                              minimumPixels(SelectionFrame::kMinimumSize, sx),
                              minimumPixels(SelectionFrame::kMinimumSize, sy)));
    windowOutline->hide();
    updateSizeLabel();
}

void MainWindow::lastRegionMenuClicked() {
    if (!captureShown() || !lastRegion) return;
    QRectF area;
    double sx = 1, sy = 1;
    pictureScale(area, sx, sy);
    const QSize size = pictureView->pictureSize();
    const StoredRegion& r = *lastRegion;
    setFrameCrop(fitToPicture({r.left, r.top, r.width, r.height}, size.width(), size.height(),
                              minimumPixels(SelectionFrame::kMinimumSize, sx),
                              minimumPixels(SelectionFrame::kMinimumSize, sy)));
    windowOutline->hide();
    updateSizeLabel();
}

void MainWindow::loupeAlwaysMenuClicked() {
    magnifierMode = magnifierMode == MagnifierMode::Always ? MagnifierMode::WhileDragging
                                                           : MagnifierMode::Always;
    loupeAlwaysAction->setChecked(magnifierMode == MagnifierMode::Always);
    if (captureShown()) pointerOnPicture(pictureView->mapFromGlobal(QCursor::pos()));
}

bool MainWindow::framingKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (key != Qt::Key_R && key != Qt::Key_M) return false;
    if (!captureShown() || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    if (key == Qt::Key_R)
        lastRegionMenuClicked();
    else
        loupeAlwaysMenuClicked();
    return true;
}

void MainWindow::rememberRegion() {
    // The frame stays on the picture, but a rectangle is only ever kept cut to it.
    const QSize size = pictureView->pictureSize();
    const CropRect c = fitToPicture(frameCrop(), size.width(), size.height(), 1, 1);
    lastRegion = StoredRegion{c.left, c.top, c.width, c.height};
}

}  // namespace tessarin
