#pragma once

#include <QDBusConnection>
#include <QString>

// What every call to the desktop portal shares: its names, the time a call may take, and the
// request objects its answers come on.
namespace tessarin::portal {

inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
inline constexpr int kCallTimeoutMs = 5000;

// A token for a request or session handle, new on every call within the process.
QString nextToken();

// The path of the request object that answers the call made with this token: known before the
// call, so its Response signal can be listened for first and an early answer is not lost.
QString requestPath(const QDBusConnection& bus, const QString& token);

}  // namespace tessarin::portal
