#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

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

// Runs `then` on `context`'s thread once the bus has said that `sender` (a unique name, as in
// QDBusMessage::service()) owns the portal's name; never when it does not, or when `context` is
// gone first. The portal's signals are subscribed to without a service and sorted out here: a
// subscription naming the portal's service makes Qt ask the bus for its owner on the first one
// and wait for the answer (up to D-Bus's 25 seconds) on the program's thread. The owner is
// asked without waiting, once, and kept until the bus says the name changed hands; a signal from
// the kept owner runs `then` from the event loop without a question to the bus.
void whenSentByPortal(const QDBusConnection& bus, const QString& sender, QObject* context,
                      std::function<void()> then);

}  // namespace tessarin::portal
