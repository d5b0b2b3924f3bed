#include "widgets/window_size_resender.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace tessarin {

namespace {

bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

WindowSizeResender::WindowSizeResender(QWindow* window) : QObject(window), window_(window) {
    if (onWayland()) window_->installEventFilter(this);
    wasExposed_ = window_->isExposed();
}

bool WindowSizeResender::eventFilter(QObject* watched, QEvent* event) {
    // Before the window handles the event: the size goes with the frame drawn for it.
    if (watched == window_ && event->type() == QEvent::Expose) {
        const bool exposed = window_->isExposed();
        if (exposed && !wasExposed_) resend();
        wasExposed_ = exposed;
    }
    return QObject::eventFilter(watched, event);
}

void WindowSizeResender::resend() {
    // A top-level Wayland window's position is the compositor's: Qt puts back whatever position
    // is asked, but a different one makes it hand the window's size to the compositor again.
    const QPoint at = window_->position();
    window_->setPosition(at + QPoint(1, 0));
    if (window_->position() != at) window_->setPosition(at);
    ++resent_;
}

}  // namespace tessarin
