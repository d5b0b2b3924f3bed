#include "pins/pin_board.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "pins/pin_rules.h"
#include "pins/pin_window.h"

namespace tessarin {

PinBoard::PinBoard(QObject* parent) : QObject(parent) {}

PinBoard::~PinBoard() {
    // Deleted at once, not closed: the event loop may already have ended.
    const QList<QPointer<PinWindow>> pins = pins_;
    pins_.clear();
    for (const QPointer<PinWindow>& pin : pins) delete pin.data();
}

PinWindow* PinBoard::add(PinWindow* pin) {
    pins_.append(pin);
    connect(pin, &PinWindow::closeAllRequested, this, &PinBoard::closeAll);
    connect(pin, &QObject::destroyed, this, [this] {
        pins_.removeIf([](const QPointer<PinWindow>& p) { return p.isNull(); });
        Q_EMIT countChanged(count());
    });
    pin->show();
    Q_EMIT countChanged(count());
    return pin;
}

PinWindow* PinBoard::pinAt(const QImage& picture, const QColor& frameColor, QScreen* screen,
                           QPoint devicePixel) {
    auto* pin = new PinWindow(picture, frameColor);
    pin->placeAt(screen ? screen : QGuiApplication::primaryScreen(), devicePixel);
    return add(pin);
}

PinWindow* PinBoard::pinInMiddle(const QImage& picture, const QColor& frameColor, QScreen* screen) {
    if (!screen) screen = QGuiApplication::primaryScreen();
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QSize device = screen ? screen->geometry().size() * ratio : QSize();
    // A picture larger than the screen (a photo from a file) is shown reduced to fit.
    const double zoom =
        fittingZoom(picture.width(), picture.height(), device.width(), device.height());
    const QPoint middle(std::max(0, (device.width() - zoomedLength(picture.width(), zoom)) / 2),
                        std::max(0, (device.height() - zoomedLength(picture.height(), zoom)) / 2));
    auto* pin = new PinWindow(picture, frameColor);
    pin->placeAt(screen, middle);
    pin->setZoom(zoom);
    return add(pin);
}

void PinBoard::closeAll() {
    for (const QPointer<PinWindow>& pin : QList<QPointer<PinWindow>>(pins_)) {
        if (pin) pin->close();
    }
    Q_EMIT countChanged(count());
}

int PinBoard::count() const {
    // A closed pin is deleted at the next turn of the event loop; it no longer counts.
    return int(std::count_if(pins_.begin(), pins_.end(),
                             [](const QPointer<PinWindow>& p) { return p && p->isVisible(); }));
}

QList<PinWindow*> PinBoard::pins() const {
    QList<PinWindow*> list;
    for (const QPointer<PinWindow>& pin : pins_)
        if (pin && pin->isVisible()) list.append(pin.data());
    return list;
}

}  // namespace tessarin
