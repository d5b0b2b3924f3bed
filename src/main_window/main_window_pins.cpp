#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QWindow>
#include <cmath>

#include "main_window/main_window.h"
#include "pins/pin_board.h"
#include "pins/pin_picture_source.h"
#include "settings/settings.h"
#include "widgets/error_report.h"
#include "widgets/fit_image_view.h"

namespace tessarin {

// Pins: [F3] in capture mode keeps the framed pixels on the screen as a window of their own,
// exactly where they were; `tessarin --pin FILE` and `--pin-clipboard` pin a picture from
// outside. The pins belong to the main window's board and close with the program.

void MainWindow::setUpPins() {
    pinBoard = new PinBoard(this);
    pinAction = contextMenu->addAction(tr("画面にピン留め\tF3"));
    pinAction->setObjectName(QStringLiteral("pinAction"));
    connect(contextMenu, &QMenu::aboutToShow, this,
            [this] { pinAction->setEnabled(captureShown()); });
    connect(pinAction, &QAction::triggered, this,
            [this] { runGuarded(this, [this] { pinMenuClicked(); }); });
}

void MainWindow::pinMenuClicked() {
    if (!captureShown()) return;
    copyRegion();
    const CropRect r = frameCrop();
    QScreen* screen = displayScreen(captureMonitor_);
    // The picture's pixels are the monitor's device pixels; a desktop whose picture has another
    // size (a portal's) is scaled to the monitor for the place.
    const QSize picture = pictureView->pictureSize();
    const QSize device = screen->geometry().size() * screen->devicePixelRatio();
    const double sx = picture.width() > 0 ? double(device.width()) / picture.width() : 1.0;
    const double sy = picture.height() > 0 ? double(device.height()) / picture.height() : 1.0;
    const QPoint at(int(std::lround(r.left * sx)), int(std::lround(r.top * sy)));
    rememberRegion();
    returnToToolBar();
    pinBoard->pinAt(cropBitmap, QColor::fromRgba(frameColour), screen, at);
    // A region framed where the tool bar was would cover it: the tool bar stays reachable.
    raise();
}

QString MainWindow::pinPicture(const PinPicture& source) {
    if (!source.hasPicture()) return source.reason();
    QScreen* screen = windowHandle() ? windowHandle()->screen() : this->screen();
    pinBoard->pinInMiddle(source.picture(), QColor::fromRgba(frameColour), screen);
    return {};
}

}  // namespace tessarin
