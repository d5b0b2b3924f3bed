#include "desktop/portal_request.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <atomic>

namespace tessarin::portal {

QString nextToken() {
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("tessarin%1").arg(++counter);
}

QString requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("%1/request/%2/%3").arg(kPath, sender, token);
}

void whenSentByPortal(const QDBusConnection& bus, const QString& sender, QObject* context,
                      std::function<void()> then) {
    if (sender.isEmpty() || !bus.isConnected()) return;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    ask << kService;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask, kCallTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, sender, then = std::move(then)] {
                         watcher->deleteLater();
                         const QDBusPendingReply<QString> owner = *watcher;
                         if (owner.isValid() && owner.value() == sender) then();
                     });
}

}  // namespace tessarin::portal
