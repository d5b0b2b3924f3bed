#include "desktop/portal_request.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <atomic>

namespace tessarin::portal {

QString nextToken() {
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("tessarin%1").arg(++counter);
}

bool offers(const QDBusConnection& bus, const QString& interface) {
    if (!bus.isConnected() || !bus.interface()) return false;
    const QDBusMessage introspect = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Introspectable"),
        QStringLiteral("Introspect"));
    const QDBusReply<QString> xml = bus.call(introspect, QDBus::Block, kCallTimeoutMs);
    return xml.isValid() && xml.value().contains(interface);
}

QString requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("%1/request/%2/%3").arg(kPath, sender, token);
}

}  // namespace tessarin::portal
