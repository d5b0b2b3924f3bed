#include "desktop/portal_request.h"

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

}  // namespace tessarin::portal
