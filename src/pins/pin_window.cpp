#include "pins/pin_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include "export/image_export.h"
#include "pins/pin_rules.h"
#include "widgets/error_report.h"
#include "widgets/front_dialog.h"
#include "widgets/save_image_dialog.h"

namespace tessarin {

namespace {
constexpr int kWheelNotch = 120;  // angle delta of one wheel notch (eighths of a degree)
}  // namespace

PinWindow::PinWindow(const QImage& picture, const QColor& frameColor)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(picture),
      // The border covers its pixels: a see-through frame colour (the list's "Null") would
      // leave them undrawn, so the colour is taken without its transparency.
      frameColor_(QColor(frameColor.red(), frameColor.green(), frameColor.blue())) {
    setObjectName(QStringLiteral("pinWindow"));
    setWindowTitle(QStringLiteral("Tessarin"));
    setAttribute(Qt::WA_DeleteOnClose);
    // An open pin does not keep the program running once the tool bar closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Every device pixel is painted: the border colour around the picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    ratio_ = screen() ? screen()->devicePixelRatio() : 1.0;
    updateWindowSize();
}

PinWindow::~PinWindow() = default;

void PinWindow::placeAt(QScreen* screen, QPoint devicePixel) {
    if (!screen) return;
    setScreen(screen);
    ratio_ = screen->devicePixelRatio();
    const PinPlacement p = pinPlacement(devicePixel.x(), devicePixel.y(), ratio_, kBorder);
    pictureOffset_ = {p.pictureX, p.pictureY};
    updateWindowSize();
    move(screen->geometry().topLeft() + QPoint(p.windowX, p.windowY));
}

QRect PinWindow::pictureDeviceRect() const {
    return {pictureOffset_,
            QSize(zoomedLength(picture_.width(), zoom_), zoomedLength(picture_.height(), zoom_))};
}

void PinWindow::updateWindowSize() {
    const QRect picture = pictureDeviceRect();
    const PinWindowSize size =
        pinWindowSize(picture.width(), picture.height(), picture.x(), picture.y(), kBorder, ratio_);
    setFixedSize(size.width, size.height);
}

bool PinWindow::setZoom(double zoom) {
    if (!zoomedSizeFits(picture_.width(), picture_.height(), zoom)) return false;
    if (zoom != zoom_) {
        zoom_ = zoom;
        updateWindowSize();
        update();
    }
    return true;
}

bool PinWindow::setZoomAround(double zoom, QPoint anchor) {
    const QPoint topLeft = geometry().topLeft();
    // The anchor in device pixels inside the window, then in picture pixels.
    const QPointF inWindow = QPointF(anchor - topLeft) * ratio_;
    const QPointF inPicture = (inWindow - QPointF(pictureOffset_)) / zoom_;
    if (!setZoom(zoom)) return false;
    const QPointF after = QPointF(pictureOffset_) + inPicture * zoom_;
    move(anchor - (after / ratio_).toPoint());
    return true;
}

void PinWindow::setOpacityLevel(double opacity) {
    setWindowOpacity(steppedOpacity(opacity, 0));
}

void PinWindow::copyToClipboard() {
    runGuarded(this, [this] { copyImageToClipboard(picture_); });
}

void PinWindow::saveWithDialog() {
    if (!saveDialog_) {
        saveDialog_ = makeSaveImageDialog(this);
        saveDialog_->setObjectName(QStringLiteral("pinSaveDialog"));
        connect(saveDialog_, &QFileDialog::fileSelected, this, [this](const QString& path) {
            runGuarded(this, [this, &path] { saveImageFile(picture_, path); });
        });
    }
    if (saveDialog_->isVisible()) {
        saveDialog_->raise();
        saveDialog_->activateWindow();
        return;
    }
    proposeSaveImageName(*saveDialog_, QDateTime::currentDateTime());
    // Not a nested event loop: the pin may be closed (close all, the program's end) while the
    // dialog is open, and the dialog goes with it.
    openInFront(saveDialog_);
}

void PinWindow::applyRatio(double ratio) {
    ratio_ = ratio;
    updateWindowSize();
    update();
}

void PinWindow::screenChanged(QScreen* screen) {
    if (!screen || screen->devicePixelRatio() == ratio_) return;
    // On a screen of another scale: the same pixels again, one a device pixel there.
    pictureOffset_ = {kBorder, kBorder};
    applyRatio(screen->devicePixelRatio());
}

void PinWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!screenWatched_ && windowHandle()) {
        connect(windowHandle(), &QWindow::screenChanged, this, &PinWindow::screenChanged);
        screenWatched_ = true;
    }
    if (windowHandle() && windowHandle()->devicePixelRatio() != ratio_)
        screenChanged(windowHandle()->screen());
}

void PinWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Device pixels as coordinates: Qt's scaling from view units is undone, so the picture is
    // copied pixel for pixel at 100 % whatever the ratio (a fractional one included).
    const double dpr = devicePixelRatioF();
    painter.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    const QRect picture = pictureDeviceRect();
    const QRect whole(0, 0, qtDeviceLength(width(), dpr) + 1, qtDeviceLength(height(), dpr) + 1);
    for (const QRect& r : QRegion(whole).subtracted(picture)) painter.fillRect(r, frameColor_);
    if (picture_.hasAlphaChannel()) painter.fillRect(picture, Qt::white);
    // Enlarged pixels stay sharp blocks; a reduced picture is smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 1);
    painter.drawImage(picture, picture_, picture_.rect());
}

void PinWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // A Wayland window cannot place itself: there the compositor moves it, from the press on.
    // Elsewhere the pin moves itself, so that a click and a double click stay its own (a
    // window manager's move takes the button's release) and the window follows the pointer
    // from the first pixel (a window manager's move started later goes on from where it
    // believes the window still is).
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && windowHandle() &&
        windowHandle()->startSystemMove())
        return;
    pressed_ = true;
    moving_ = false;
    pressGlobal_ = event->globalPosition().toPoint();
    pressWindowPos_ = pos();
}

void PinWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    const QPoint global = event->globalPosition().toPoint();
    if (!moving_ && (global - pressGlobal_).manhattanLength() < QApplication::startDragDistance())
        return;
    moving_ = true;
    move(pressWindowPos_ + (global - pressGlobal_));
}

void PinWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = moving_ = false;
    QWidget::mouseReleaseEvent(event);
}

void PinWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        close();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void PinWindow::wheelEvent(QWheelEvent* event) {
    // [Alt] turns the wheel sideways on some desktops: either direction counts.
    const QPoint delta = event->angleDelta();
    wheelRest_ += delta.y() != 0 ? delta.y() : delta.x();
    const int steps = wheelRest_ / kWheelNotch;
    wheelRest_ -= steps * kWheelNotch;
    event->accept();
    if (steps == 0) return;
    if (event->modifiers() & Qt::ControlModifier) {
        setWindowOpacity(steppedOpacity(windowOpacity(), steps));
    } else {
        setZoomAround(steppedZoom(zoom_, steps), event->globalPosition().toPoint());
    }
}

void PinWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
    } else if (event->matches(QKeySequence::Copy)) {
        copyToClipboard();
    } else {
        QWidget::keyPressEvent(event);
    }
}

QMenu* PinWindow::buildMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pinMenu"));
    QAction* copy = menu->addAction(tr("コピー\tCtrl+C"));
    copy->setObjectName(QStringLiteral("pinCopy"));
    connect(copy, &QAction::triggered, this, &PinWindow::copyToClipboard);
    QAction* save = menu->addAction(tr("名前を付けて保存"));
    save->setObjectName(QStringLiteral("pinSave"));
    connect(save, &QAction::triggered, this, &PinWindow::saveWithDialog);
    QAction* actual = menu->addAction(tr("100% に戻す"));
    actual->setObjectName(QStringLiteral("pinActualSize"));
    connect(actual, &QAction::triggered, this, &PinWindow::resetZoom);
    menu->addSeparator();
    QAction* closeOne = menu->addAction(tr("閉じる\tEsc"));
    closeOne->setObjectName(QStringLiteral("pinClose"));
    connect(closeOne, &QAction::triggered, this, &QWidget::close);
    QAction* closeAll = menu->addAction(tr("すべてのピンを閉じる"));
    closeAll->setObjectName(QStringLiteral("pinCloseAll"));
    connect(closeAll, &QAction::triggered, this, &PinWindow::closeAllRequested);
    connect(menu, &QMenu::aboutToShow, this, [this, actual] { actual->setEnabled(zoom_ != 1); });
    return menu;
}

void PinWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) Q_EMIT closing();
}

void PinWindow::contextMenuEvent(QContextMenuEvent* event) {
    if (!menu_) menu_ = buildMenu();
    // Shown without waiting for it: an action may close this window.
    menu_->popup(event->globalPos());
}

}  // namespace tessarin
