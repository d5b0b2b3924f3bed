/*
 * Keeps the list of open pin windows and creates, shows, hides and closes them. Pins are held
 * through QPointer and leave the list when they emit closing or are destroyed, whichever comes
 * first. countChanged fires each time the list grows or shrinks. The two pin functions build a
 * PinWindow, place it and hand it to add, which wires its signals and shows it only while pins are
 * shown.
 */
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
    for (const QPointer<PinWindow>& pin : pins) {
        if (!pin) continue;
        disconnect(pin, nullptr, this, nullptr);
        delete pin.data();
    }
}

PinWindow* PinBoard::add(PinWindow* pin) {
    pins_.append(pin);
    connect(pin, &PinWindow::closeAllRequested, this, &PinBoard::closeAll);
    // Both closing and destroyed call forget; the second call finds nothing to remove and emits
    // nothing.
    connect(pin, &PinWindow::closing, this, [this, pin] { forget(pin); });
    connect(pin, &QObject::destroyed, this, [this, pin] { forget(pin); });
    // While pins are hidden, a new pin stays hidden but still counts, and setPinsShown(true) shows
    // it with the rest.
    if (shown_) pin->show();
    Q_EMIT countChanged(count());
    return pin;
}

void PinBoard::forget(const PinWindow* pin) {
    // Compared by address only: the pin may be half destroyed.
    const qsizetype before = pins_.size();
    // This also drops entries whose window is already gone.
    pins_.removeIf([pin](const QPointer<PinWindow>& p) { return p.isNull() || p.data() == pin; });
    if (pins_.size() != before) Q_EMIT countChanged(count());
}

PinWindow* PinBoard::pinAt(const QImage& picture, const QColor& frameColor, QScreen* screen,
                           QPoint devicePixel) {
    if (picture.isNull()) return nullptr;
    auto* pin = new PinWindow(picture, frameColor);
    pin->placeAt(screen ? screen : QGuiApplication::primaryScreen(), devicePixel);
    return add(pin);
}

PinWindow* PinBoard::pinInMiddle(const QImage& picture, const QColor& frameColor, QScreen* screen) {
    if (picture.isNull()) return nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    // Screen geometry is in device-independent units, so it is scaled to device pixels, the units
    // given to placeAt. For example, 1920 x 1080 at 200 % becomes 3840 x 2160.
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QSize device = screen ? screen->geometry().size() * ratio : QSize();
    // A picture larger than the screen (a photo from a file) is shown reduced to fit.
    const double zoom =
        fittingZoom(picture.width(), picture.height(), device.width(), device.height());
    // The position is centred using the zoomed size. max(0, …) puts the pin at the screen's top or
    // left edge when the zoomed picture is still larger than the screen.
    const QPoint middle(std::max(0, (device.width() - zoomedLength(picture.width(), zoom)) / 2),
                        std::max(0, (device.height() - zoomedLength(picture.height(), zoom)) / 2));
    auto* pin = new PinWindow(picture, frameColor);
    pin->placeAt(screen, middle);
    pin->setZoom(zoom);
    return add(pin);
}

void PinBoard::closeAll() {
    // Iterates over a copy, because a pin's closing signal removes it from pins_ during the loop.
    for (const QPointer<PinWindow>& pin : QList<QPointer<PinWindow>>(pins_)) {
        if (pin) pin->close();
    }
}

void PinBoard::setPinsShown(bool shown) {
    // The state is kept so that pins added later follow it too.
    shown_ = shown;
    for (const QPointer<PinWindow>& pin : pins_) {
        if (pin) pin->setVisible(shown);
    }
}

int PinBoard::count() const {
    return int(pins_.size());
}

QList<PinWindow*> PinBoard::pins() const {
    QList<PinWindow*> list;
    for (const QPointer<PinWindow>& pin : pins_)
        if (pin) list.append(pin.data());
    return list;
}

}  // namespace tessarin
