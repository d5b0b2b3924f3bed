// Drives a desktop session for the end-to-end tests (tests/e2e/desktop_session.sh starts it).
//   session_driver serve gnome|kde      the service, on the session bus, until `quit`
//   session_driver keys CHORD           e.g. ctrl+alt+g, Return, shift+Tab
//   session_driver pointer X Y [click]  moves the pointer (logical units), clicks the left button
//   session_driver screenshot OUT.png [OUTPUT]
//                                       the whole desktop at its pixels, or (KDE) one output's
//   session_driver screenshot-times N   N of the desktop's own screenshot calls timed:
//                                       "median min max" in milliseconds
//   session_driver clipboard [MIME]     the clipboard's content (image/png) on standard output
//   session_driver windows              one line a window: app id, title, x,y,w,h, flags
//   session_driver quit
// Exits 0 on success, 1 with the reason on standard error otherwise.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "driver_service.h"
#include "gnome_desktop.h"
#include "kde_desktop.h"

namespace {

const QString kName = QStringLiteral("org.tessarin.SessionDriver");

int serve(const QString& desktop) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    std::unique_ptr<Desktop> d;
    KdeDesktop* kde = nullptr;
    if (desktop == QLatin1String("gnome")) {
        d = std::make_unique<GnomeDesktop>(bus);
    } else if (desktop == QLatin1String("kde")) {
        auto k = std::make_unique<KdeDesktop>(bus);
        kde = k.get();
        d = std::move(k);
    } else {
        std::fprintf(stderr, "session_driver: unknown desktop %s\n", qPrintable(desktop));
        return 2;
    }
    if (const QString e = d->start(); !e.isEmpty()) {
        std::fprintf(stderr, "session_driver: %s\n", qPrintable(e));
        return 1;
    }
    DriverService service(std::move(d), kde);
    if (!bus.registerObject(QStringLiteral("/"), &service,
                            QDBusConnection::ExportScriptableSlots) ||
        !bus.registerService(kName)) {
        std::fprintf(stderr, "session_driver: cannot register on the session bus\n");
        return 1;
    }
    return QCoreApplication::exec();
}

int call(const QString& method, const QVariantList& args) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kName, QStringLiteral("/"), kName, method);
    message.setArguments(args);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 60000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "session_driver %s: %s\n", qPrintable(method),
                     qPrintable(reply.errorMessage()));
        return 1;
    }
    const QVariant value = reply.arguments().value(0);
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    } else if (value.typeId() == QMetaType::QString) {
        std::fputs(qPrintable(value.toString()), stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments().mid(1);
    const QString command = a.value(0);
    if (command == QLatin1String("serve") && a.size() == 2) return serve(a[1]);
    if (command == QLatin1String("keys") && a.size() == 2)
        return call(QStringLiteral("Keys"), {a[1]});
    if (command == QLatin1String("pointer") && (a.size() == 3 || a.size() == 4)) {
        const int button = a.size() == 4 ? 0x110 : 0;  // BTN_LEFT
        return call(QStringLiteral("Pointer"), {a[1].toInt(), a[2].toInt(), button});
    }
    if (command == QLatin1String("screenshot") && a.size() == 2)
        return call(QStringLiteral("Screenshot"), {QFileInfo(a[1]).absoluteFilePath()});
    if (command == QLatin1String("screenshot") && a.size() == 3)
        return call(QStringLiteral("ScreenshotOutput"), {QFileInfo(a[1]).absoluteFilePath(), a[2]});
    if (command == QLatin1String("screenshot-times") && a.size() == 2)
        return call(QStringLiteral("ScreenshotTimes"), {a[1].toInt()});
    if (command == QLatin1String("clipboard") && a.size() <= 2)
        return call(QStringLiteral("Clipboard"), {a.value(1, QStringLiteral("image/png"))});
    if (command == QLatin1String("windows") && a.size() == 1)
        return call(QStringLiteral("Windows"), {});
    if (command == QLatin1String("quit") && a.size() == 1) return call(QStringLiteral("Quit"), {});
    std::fprintf(stderr,
                 "usage: session_driver serve gnome|kde | keys CHORD | pointer X Y [click]"
                 " | screenshot OUT.png [OUTPUT] | screenshot-times N | clipboard [MIME] | windows "
                 "| quit\n");
    return 2;
}
