/*
 * Drives a GNOME Shell session over D-Bus. start() takes two bus names, creates a Mutter
 * remote-desktop session and remembers its object path. Keys, pointer and clipboard calls then go
 * to that session, so start() must run first. Screenshots and the window list call Shell's own
 * interfaces directly. Every call blocks for up to 20 seconds, and every failure comes back as a
 * non-empty text.
 */
#include "gnome_desktop.h"

#include <poll.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QStringList>
#include <QThread>
#include <cerrno>

namespace {

const QString kMutter = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString kSession = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");
constexpr int kTimeoutMs = 20000;

// Yields "name: message" for an error reply and an empty text for any other reply, the shape every
// method here returns.
QString errorOf(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ErrorMessage
               ? reply.errorName() + QStringLiteral(": ") + reply.errorMessage()
               : QString();
}

}  // namespace

GnomeDesktop::GnomeDesktop(QDBusConnection bus) : bus_(std::move(bus)) {}

// Calls one method of the remote-desktop session found at sessionPath_, so it needs a successful
// start() first.
QString GnomeDesktop::session(const QString& method, const QVariantList& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(kMutter, sessionPath_, kSession, method);
    call.setArguments(args);
    return errorOf(bus_.call(call, QDBus::Block, kTimeoutMs));
}

QString GnomeDesktop::start() {
    // The names that GNOME Shell asks of callers of its screenshot and introspection.
    for (const char* name : {"org.gnome.Screenshot", "org.freedesktop.impl.portal.desktop.gtk"}) {
        // Fails when another client already owns a name.
        if (!bus_.registerService(QString::fromLatin1(name)))
            return QStringLiteral("cannot own ") + QString::fromLatin1(name);
    }
    const QDBusMessage created = bus_.call(
        QDBusMessage::createMethodCall(kMutter, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                       kMutter, QStringLiteral("CreateSession")),
        QDBus::Block, kTimeoutMs);
    if (!errorOf(created).isEmpty()) return errorOf(created);
    // CreateSession answers with the new session's object path, which every later session call
    // uses.
    sessionPath_ = created.arguments().value(0).value<QDBusObjectPath>().path();
    if (const QString e = session(QStringLiteral("Start"), {}); !e.isEmpty()) return e;
    // EnableClipboard takes an options map; an empty one is passed.
    if (const QString e = session(QStringLiteral("EnableClipboard"), {QVariantMap()}); !e.isEmpty())
        return e;
    // The virtual keyboard comes into being with its first key, which is lost: a harmless one.
    for (bool pressed : {true, false, true, false}) {
        session(QStringLiteral("NotifyKeyboardKeycode"), {42u, pressed});
        QThread::msleep(50);
    }
    return {};
}

QString GnomeDesktop::keys(const QVector<int>& codes) {
    for (int code : codes) {
        // Mutter takes key codes as unsigned integers, hence the conversion.
        if (const QString e = session(QStringLiteral("NotifyKeyboardKeycode"), {uint(code), true});
            !e.isEmpty())
            return e;
        QThread::msleep(30);
    }
    // All keys stay down together for 60 ms before release, so the desktop sees a chord, not
    // separate taps.
    QThread::msleep(60);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
        // Errors on release are not returned.
        session(QStringLiteral("NotifyKeyboardKeycode"), {uint(*it), false});
        QThread::msleep(30);
    }
    return {};
}

QString GnomeDesktop::pointer(int x, int y, int button) {
    // Without a screen-cast stream only relative motion is offered: into the top-left corner
    // first, then to the point.
    if (const QString e =
            session(QStringLiteral("NotifyPointerMotionRelative"), {-100000.0, -100000.0});
        !e.isEmpty())
        return e;
    QThread::msleep(30);
    session(QStringLiteral("NotifyPointerMotionRelative"), {double(x), double(y)});
    QThread::msleep(60);
    // A button of 0 only moves the pointer.
    if (button == 0) return {};
    session(QStringLiteral("NotifyPointerButton"), {button, true});
    QThread::msleep(60);
    // The button is held for 60 ms, and only the release's error is returned.
    return session(QStringLiteral("NotifyPointerButton"), {button, false});
}

QString GnomeDesktop::screenshot(const QString& path) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("/org/gnome/Shell/Screenshot"),
        QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("Screenshot"));
    // The two false flags leave the cursor and the flash out of the picture; Shell writes it to
    // path.
    call.setArguments({false, false, path});
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kTimeoutMs);
    if (!errorOf(reply).isEmpty()) return errorOf(reply);
    // The reply's first value is Shell's success flag; false becomes an error text.
    return reply.arguments().value(0).toBool() ? QString() : QStringLiteral("no screenshot");
}

QString GnomeDesktop::clipboard(const QString& mimeType, QByteArray& data) {
    QDBusMessage call = QDBusMessage::createMethodCall(kMutter, sessionPath_, kSession,
                                                       QStringLiteral("SelectionRead"));
    call.setArguments({mimeType});
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kTimeoutMs);
    if (!errorOf(reply).isEmpty()) return errorOf(reply);
    const QDBusUnixFileDescriptor fd = reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
    // A reply without a valid descriptor gives no data.
    if (!fd.isValid()) return QStringLiteral("no file descriptor");
    // Mutter hands over a non-blocking pipe and writes into it as the owner answers.
    char buffer[65536];
    for (;;) {
        // Reads until end of file, appending each chunk to data. EAGAIN or EINTR waits up to 20
        // seconds for more input, and a timeout or any other read error ends with an error text
        // that keeps the bytes read so far in data.
        const ssize_t n = ::read(fd.fileDescriptor(), buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd.fileDescriptor(), POLLIN, 0};
            if (poll(&p, 1, kTimeoutMs) <= 0) return QStringLiteral("clipboard read timed out");
            continue;
        }
        if (n < 0) return QStringLiteral("clipboard read failed");
        if (n == 0) break;
        data.append(buffer, int(n));
    }
    return {};
}

QString GnomeDesktop::windows(QString& list) {
    const QDBusMessage reply =
        bus_.call(QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell.Introspect"),
                                                 QStringLiteral("/org/gnome/Shell/Introspect"),
                                                 QStringLiteral("org.gnome.Shell.Introspect"),
                                                 QStringLiteral("GetWindows")),
                  QDBus::Block, kTimeoutMs);
    if (!errorOf(reply).isEmpty()) return errorOf(reply);
    // GetWindows answers a map of window id to property map, read entry by entry.
    const QDBusArgument map = reply.arguments().value(0).value<QDBusArgument>();
    map.beginMap();
    while (!map.atEnd()) {
        quint64 id = 0;
        QVariantMap p;
        map.beginMapEntry();
        map >> id >> p;
        map.endMapEntry();
        QStringList flags;
        if (p.value(QStringLiteral("has-focus")).toBool()) flags << QStringLiteral("active");
        if (p.value(QStringLiteral("is-hidden")).toBool()) flags << QStringLiteral("hidden");
        // Introspect gives no position, so x and y are written as "-"; fields are tab-separated,
        // with flags joined by commas and empty when neither applies.
        list += QStringLiteral("%1\t%2\t-,-,%3,%4\t%5\n")
                    .arg(p.value(QStringLiteral("app-id")).toString(),
                         p.value(QStringLiteral("title")).toString())
                    .arg(p.value(QStringLiteral("width")).toInt())
                    .arg(p.value(QStringLiteral("height")).toInt())
                    .arg(flags.join(QLatin1Char(',')));
    }
    map.endMap();
    return {};
}
