#pragma once
// A fake desktop portal (org.freedesktop.portal.Screenshot and its permission store) on a
// connection of its own to the tests' private session bus, and how the tests ask a capture
// object for its frame as the main window does.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <QUrl>
#include <cstring>

#include "capture/desktop_duplication.h"

namespace tessarin {

inline QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "portal_capture_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    static const QMetaType registered = qDBusRegisterMetaType<QMap<QString, QStringList>>();
    (void)registered;
    return *instance;
}

// Every pixel differs from its neighbours.
inline QImage knownPicture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 7 & 255, y * 5 & 255, (x ^ y) * 11 & 255));
    }
    return img;
}

// What the fake portal answers: the code, and for code 0 a picture file that it writes at
// the request (or, with `name`, the file it names without writing it).
struct Answer {
    uint code = 0;
    QImage picture;
    QString name;
    int delayMs = 0;
    int failFirst = 0;        // calls answered 1 (failed, as KDE's portal does) before this answer
    int completeAfterMs = 0;  // the file is half written at the answer, whole this much later
    bool answersAfterClose = false;  // the answer was on its way when the request was closed
};

// The portal's request object: Close() ends it without an answer.
class FakeRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
  public Q_SLOTS:
    void Close() { ++closed; }

  public:
    int closed = 0;
};

// org.freedesktop.portal.Screenshot as xdg-desktop-portal offers it: the call returns the
// request object's path, the picture's name comes later in its Response signal. It runs on the
// test's own thread: a back-end that waited for the call's reply would never see it answered.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
  public:
    FakePortal(QDBusConnection bus, Answer answer, QString dir)
        : bus_(std::move(bus)), answer_(std::move(answer)), dir_(std::move(dir)) {}

  public Q_SLOTS:
    QDBusObjectPath Screenshot(const QString&, const QVariantMap& options,
                               const QDBusMessage& call) {
        ++calls;
        interactive = options.value(QStringLiteral("interactive"), true).toBool();
        QString sender = call.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        bus_.registerObject(path, QStringLiteral("org.freedesktop.portal.Request"), &request_,
                            QDBusConnection::ExportAllSlots);
        QTimer::singleShot(answer_.delayMs, this, [this, path] { respond(path); });
        return QDBusObjectPath(path);
    }

  public:
    int calls = 0;
    bool interactive = true;
    QString written;  // the file written for the last answer

    FakeRequest request_;

  private:
    void respond(const QString& path) {
        if (request_.closed && !answer_.answersAfterClose) return;
        QString uri;
        const uint code = calls <= answer_.failFirst ? 1 : answer_.code;
        const bool failedFirst = code != answer_.code;
        if (!failedFirst && !answer_.name.isEmpty()) {
            uri = QUrl::fromLocalFile(answer_.name).toString();
        } else if (!failedFirst && !answer_.picture.isNull()) {
            written = QStringLiteral("%1/Screenshot-%2.png").arg(dir_).arg(calls);
            answer_.picture.save(written);
            uri = QUrl::fromLocalFile(written).toString();
            if (answer_.completeAfterMs > 0) {
                // Still being written, as KDE's portal may hand it over.
                QFile file(written);
                file.open(QIODevice::ReadOnly);
                const QByteArray whole = file.readAll();
                file.close();
                const auto write = [name = written](const QByteArray& bytes) {
                    // Into the file it made, never a new one once the file is removed.
                    QFile f(name);
                    if (f.open(QIODevice::WriteOnly | QIODevice::ExistingOnly)) f.write(bytes);
                };
                write(whole.left(whole.size() / 2));
                QTimer::singleShot(answer_.completeAfterMs, this, [write, whole] { write(whole); });
            }
        }
        QDBusMessage response = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        QVariantMap results;
        results.insert(QStringLiteral("uri"), uri);
        response << code << results;
        bus_.send(response);
    }

    QDBusConnection bus_;
    Answer answer_;
    QString dir_;
};

// The portal's permission store with one entry for the screenshot table.
class FakePermissionStore : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.PermissionStore")
  public:
    explicit FakePermissionStore(QString answer) : answer_(std::move(answer)) {}

  public Q_SLOTS:
    QMap<QString, QStringList> Lookup(const QString&, const QString&, QDBusVariant& data) {
        data = QDBusVariant(QVariant(0));
        return {{QString(), {answer_}}};
    }

  private:
    QString answer_;
};

// The fake portal (and a permission store) on a connection of their own.
class PortalOnBus {
  public:
    PortalOnBus(Answer answer, const QString& dir, const QString& stored = {})
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("fake-portal"))),
          portal_(bus_, std::move(answer), dir),
          store_(stored) {
        bus_.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal_,
                            QDBusConnection::ExportAllSlots);
        registered_ = bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
        if (!stored.isEmpty()) {
            bus_.registerObject(QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"),
                                &store_, QDBusConnection::ExportAllSlots);
            bus_.registerService(QStringLiteral("org.freedesktop.impl.portal.PermissionStore"));
        }
    }
    ~PortalOnBus() {
        bus_.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        bus_.unregisterService(QStringLiteral("org.freedesktop.impl.portal.PermissionStore"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }
    bool registered() const { return registered_; }
    FakePortal& portal() { return portal_; }

  private:
    QDBusConnection bus_;
    FakePortal portal_;
    FakePermissionStore store_;
    bool registered_ = false;
};

// Asks for frames as the main window does: once, then again whenever the capture says its
// answer has come, with the event loop running in between.
inline bool frameWithin(DesktopDuplication& capture, int ms) {
    bool answered = false;
    capture.setFrameNotify([&] { answered = true; });
    if (capture.takeFrame()) return true;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (answered) {
            answered = false;
            if (capture.takeFrame()) return true;
        }
        const CaptureProgress progress = capture.progress();
        if (progress == CaptureProgress::Refused || progress == CaptureProgress::Cancelled ||
            progress == CaptureProgress::Failed)
            return false;
    }
    return false;
}

inline bool sameAs(const Bitmap& bitmap, const QImage& want) {
    if (bitmap.width() != want.width() || bitmap.height() != want.height()) return false;
    for (int y = 0; y < want.height(); ++y) {
        if (std::memcmp(bitmap.constBits() + std::size_t(y) * bitmap.pitch(), want.constScanLine(y),
                        std::size_t(want.width()) * 4) != 0)
            return false;
    }
    return true;
}

}  // namespace tessarin
