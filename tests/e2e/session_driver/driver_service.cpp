#include "driver_service.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include "kde_desktop.h"
#include "key_codes.h"

DriverService::DriverService(std::unique_ptr<Desktop> desktop, KdeDesktop* kde)
    : desktop_(std::move(desktop)), kde_(kde) {}

void DriverService::failIf(const QString& error) {
    if (!error.isEmpty())
        sendErrorReply(QStringLiteral("org.tessarin.SessionDriver.Failed"), error);
}

void DriverService::Keys(const QString& chord) {
    const QVector<int> codes = keyCodesOf(chord);
    if (codes.isEmpty()) return failIf(QStringLiteral("unknown key in ") + chord);
    failIf(desktop_->keys(codes));
}

void DriverService::Pointer(int x, int y, int button) {
    failIf(desktop_->pointer(x, y, button));
}

void DriverService::Screenshot(const QString& path) {
    failIf(desktop_->screenshot(path));
}

QByteArray DriverService::Clipboard(const QString& mimeType) {
    QByteArray data;
    failIf(desktop_->clipboard(mimeType, data));
    return data;
}

QString DriverService::Windows() {
    QString list;
    failIf(desktop_->windows(list));
    return list;
}

void DriverService::Report(const QString& text) {
    if (kde_) kde_->report(text);
}

void DriverService::Quit() {
    QCoreApplication::quit();
}
