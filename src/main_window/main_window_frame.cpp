#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "main_window/main_window.h"
#include "widgets/error_report.h"
#include "widgets/fit_image_view.h"
#include "widgets/selection_frame.h"

namespace tessarin {

// The frame in capture mode beyond the mouse: arrow keys, the size label, and the warm-up that
// makes the first capture as fast as the later ones.

namespace {
constexpr int kSizeLabelHideMs = 1500;  // after the last key press or the end of a drag
constexpr float kSizeLabelGap = 4.0f;   // clear of the frame's edges and grips
constexpr int kWarmUpDelayMs = 500;     // after the tool bar shows, so start-up comes first
constexpr std::size_t kPageBytes = 4096;
}  // namespace

void MainWindow::setUpFrameHelpers() {
    sizeLabel = new QLabel(pictureView);
    sizeLabel->setObjectName(QStringLiteral("sizeLabel"));
    sizeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    sizeLabel->setStyleSheet(
        QStringLiteral("background: rgba(32, 32, 32, 200); color: #E0E0E0; padding: 1px 4px;"
                       "border: none;"));
    sizeLabel->hide();
    sizeLabelTimer_ = new QTimer(this);
    sizeLabelTimer_->setSingleShot(true);
    sizeLabelTimer_->setInterval(kSizeLabelHideMs);
    connect(sizeLabelTimer_, &QTimer::timeout, this, &MainWindow::hideSizeLabel);
    connect(selectionFrame, &SelectionFrame::draggedByUser, this, &MainWindow::updateSizeLabel);
    connect(selectionFrame, &SelectionFrame::dragFinished, this, &MainWindow::updateSizeLabel);

    warmUpTimer = new QTimer(this);
    warmUpTimer->setObjectName(QStringLiteral("warmUpTimer"));
    warmUpTimer->setSingleShot(true);
    warmUpTimer->setInterval(kWarmUpDelayMs);
    connect(warmUpTimer, &QTimer::timeout, this,
            [this] { runGuarded(this, [this] { warmUpCapture(); }); });
}

bool MainWindow::frameKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    FrameArrow arrow;
    switch (key) {
        case Qt::Key_Left:
            arrow = FrameArrow::Left;
            break;
        case Qt::Key_Right:
            arrow = FrameArrow::Right;
            break;
        case Qt::Key_Up:
            arrow = FrameArrow::Up;
            break;
        case Qt::Key_Down:
            arrow = FrameArrow::Down;
            break;
        default:
            return false;
    }
    if (!captureShown()) return false;
    QRectF area;
    double sx = 1, sy = 1;
    pictureScale(area, sx, sy);
    const QSize size = pictureView->pictureSize();
    const int step = (modifiers & Qt::ControlModifier) ? 10 : 1;
    setFrameCrop(stepCrop(frameCrop(), arrow, bool(modifiers & Qt::ShiftModifier), step,
                          size.width(), size.height(),
                          minimumPixels(SelectionFrame::kMinimumSize, sx),
                          minimumPixels(SelectionFrame::kMinimumSize, sy)));
    updateSizeLabel();
    return true;
}

void MainWindow::setFrameCrop(const CropRect& crop) {
    // Whole picture pixels turned back into view units: the crop taken from this frame is
    // exactly `crop` again, at any display scale.
    QRectF area;
    double sx = 1, sy = 1;
    pictureScale(area, sx, sy);
    selectionFrame->setPosition(float(area.left() + crop.left / sx),
                                float(area.top() + crop.top / sy));
    selectionFrame->setWidth(float(crop.width / sx));
    selectionFrame->setHeight(float(crop.height / sy));
}

void MainWindow::updateSizeLabel() {
    if (!captureMode_ || !selectionFrame->isVisible()) return;
    const CropRect crop = frameCrop();
    showFrameNote(QStringLiteral("%1 x %2").arg(crop.width).arg(crop.height));
    showToolStrip();
    placeToolStrip();
}

void MainWindow::showFrameNote(const QString& text) {
    if (!captureMode_ || !selectionFrame->isVisible()) return;
    sizeLabel->setText(text);
    sizeLabel->adjustSize();
    const ViewRect frame{selectionFrame->x(), selectionFrame->y(), selectionFrame->width(),
                         selectionFrame->height()};
    const ViewRect place =
        sizeLabelPlace(frame, float(sizeLabel->width()), float(sizeLabel->height()),
                       float(pictureView->width()), float(pictureView->height()), kSizeLabelGap);
    sizeLabel->move(int(std::floor(place.x)), int(std::floor(place.y)));
    sizeLabel->show();
    sizeLabel->raise();
    // Shown for as long as the mouse drags, and a while after the last change.
    if (selectionFrame->isDragging())
        sizeLabelTimer_->stop();
    else
        sizeLabelTimer_->start();
}

void MainWindow::hideSizeLabel() {
    sizeLabelTimer_->stop();
    sizeLabel->hide();
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!warmedUp_ && !captureMode_) warmUpTimer->start();
}

void MainWindow::warmUpCapture() {
    // Only before the first capture: after it, the capture object's leftovers serve the next.
    if (warmedUp_ || captureMode_ || currentCapture || !isVisible()) return;
    warmedUp_ = true;
    const int monitor = toolBarDisplay().monitorNum;
    const QScreen* screen = displayScreen(monitor);
    if (!screen) return;
    // One frame taken and let go: the back-end keeps its connection and its written buffers
    // for the next capture object (one frame's memory, as after any capture).
    std::unique_ptr<DesktopDuplication> capture =
        createCapture(monitor, *screen, CaptureUse::WarmUp);
    if (!capture || !capture->isCreated() || !capture->takeFrame()) return;
    // The display server wrote the picture into memory this process has not read yet; the
    // first paint would map it in page by page. One read a page does that now.
    const Bitmap* picture = capture->lastFrame();
    if (!picture || !picture->constBits()) return;
    const volatile std::uint8_t* bytes = picture->constBits();
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < picture->sizeInBytes(); i += kPageBytes) sum ^= bytes[i];
    (void)sum;
}

}  // namespace tessarin
