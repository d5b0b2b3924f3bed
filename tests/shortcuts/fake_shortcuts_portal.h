#pragma once

// A fake org.freedesktop.portal.GlobalShortcuts on the test's private session bus (the tests run
// under dbus-run-session), as xdg-desktop-portal 1.16 offers it with two kinds of desktop
// behind it: KDE Plasma 5.27 (binds the shortcuts given to CreateSession, keeping the key it
// has for one it has seen before; BindShortcuts only opens its settings; KDE's shortcut service
// sets a key on request) and the standard one (binds in BindShortcuts). It runs on a connection
// and a thread of its own, and may answer late.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>

#include "shortcuts/kde_key_sequence.h"

struct FakeShortcut {
    QString id;
    QVariantMap properties;
};
inline QDBusArgument& operator<<(QDBusArgument& a, const FakeShortcut& s) {
    a.beginStructure();
    a << s.id << s.properties;
    a.endStructure();
    return a;
}
inline const QDBusArgument& operator>>(const QDBusArgument& a, FakeShortcut& s) {
    a.beginStructure();
    a >> s.id >> s.properties;
    a.endStructure();
    return a;
}
Q_DECLARE_METATYPE(FakeShortcut)

namespace tessarin::test {

inline const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// org.freedesktop.portal.Session of one open session.
class FakePortalSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
  public:
    explicit FakePortalSession(std::function<void()> closed) : closed_(std::move(closed)) {}
  public Q_SLOTS:
    void Close() { closed_(); }

  private:
    std::function<void()> closed_;
};

class FakeShortcutsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
  public:
    enum class Desktop { Plasma527, Standard };
    struct Behaviour {
        Desktop desktop = Desktop::Standard;
        uint bindAnswer = 0;       // the Response code to BindShortcuts (1: the user declined)
        bool bindNothing = false;  // success, but an empty list: nothing was bound
        int delayMs = 0;           // every method reply and Response comes this late
        // KDE's shortcut service: Plasma 5's setForeignShortcut, Plasma 6's
        // setForeignShortcutKeys only, or a service that takes neither.
        enum class Kde { Plasma5, Plasma6, Refusing } kde = Kde::Plasma5;
    };
    // What the fake saw.
    struct Log {
        int createSessions = 0;
        int bindShortcuts = 0;
        int closes = 0;
        int lateReplies = 0;  // method replies sent after the delay
        QStringList sessionTokens;
        QList<FakeShortcut> shortcuts;  // the last list the client asked for
    };

    FakeShortcutsPortal(QDBusConnection bus, Behaviour behaviour)
        : bus_(std::move(bus)), behaviour_(behaviour) {}

    Log log() {
        QMutexLocker lock(&mutex_);
        return log_;
    }
    void activate(const QString& session, const QString& id) {
        QDBusMessage signal = QDBusMessage::createSignal(
            kPortalPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
            QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(0)
               << QVariantMap();
        bus_.send(signal);
    }
    // KDE's shortcut service: setForeignShortcut(actionId, keys) for the component's action,
    // keys as Qt's key codes ([Ctrl]+[Alt]+letter only here).
    void setKey(const QString& id, int key) {
        QMutexLocker lock(&mutex_);
        keys_[id] = QStringLiteral("Ctrl+Alt+%1").arg(QChar(key & 0xffff));
    }
    // The path of the session the client opened last.
    QString lastSession() {
        QMutexLocker lock(&mutex_);
        return lastSession_;
    }

  public Q_SLOTS:
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& call) {
        const QString token = options.value(QStringLiteral("session_handle_token")).toString();
        const QString session =
            QStringLiteral("%1/session/%2/%3").arg(kPortalPath, sender(call), token);
        QList<FakeShortcut> shortcuts = listOption(options.value(QStringLiteral("shortcuts")));
        {
            QMutexLocker lock(&mutex_);
            ++log_.createSessions;
            log_.sessionTokens << token;
            if (behaviour_.desktop == Desktop::Plasma527) log_.shortcuts = shortcuts;
        }
        // Like xdg-desktop-portal: a session path that is still open cannot be opened again.
        if (sessions_.count(session) != 0) return respond(call, requestPath(call, options), 2, {});
        auto object = std::make_unique<FakePortalSession>([this, session] {
            QMutexLocker lock(&mutex_);
            ++log_.closes;
            bus_.unregisterObject(session);
            // Deleted later: Close is running on it.
            sessions_[session].release()->deleteLater();
            sessions_.erase(session);
        });
        bus_.registerObject(session, object.get(), QDBusConnection::ExportAllSlots);
        sessions_[session] = std::move(object);
        {
            QMutexLocker lock(&mutex_);
            lastSession_ = session;
        }
        QVariantMap results;
        results.insert(QStringLiteral("session_handle"), session);
        if (behaviour_.desktop == Desktop::Plasma527) {
            QList<FakeShortcut> kept = bound(shortcuts);
            QMutexLocker lock(&mutex_);
            for (FakeShortcut& s : kept) {
                QVariant& key = keys_[s.id];  // the first key stays
                if (!key.isValid()) key = s.properties.value(QStringLiteral("trigger_description"));
                s.properties.insert(QStringLiteral("trigger_description"), key);
            }
            results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(kept));
        }
        return respond(call, requestPath(call, options), 0, results);
    }

    QDBusObjectPath BindShortcuts(const QDBusObjectPath&, const QList<FakeShortcut>& shortcuts,
                                  const QString&, const QVariantMap& options,
                                  const QDBusMessage& call) {
        {
            QMutexLocker lock(&mutex_);
            ++log_.bindShortcuts;
            if (behaviour_.desktop == Desktop::Standard) log_.shortcuts = shortcuts;
        }
        QVariantMap results;
        if (behaviour_.bindAnswer == 0) {
            results.insert(QStringLiteral("shortcuts"),
                           QVariant::fromValue(behaviour_.bindNothing ? QList<FakeShortcut>()
                                                                      : bound(shortcuts)));
        }
        return respond(call, requestPath(call, options), behaviour_.bindAnswer, results);
    }

  private:
    static QString sender(const QDBusMessage& call) {
        QString s = call.service().mid(1);
        s.replace(QLatin1Char('.'), QLatin1Char('_'));
        return s;
    }
    static QString requestPath(const QDBusMessage& call, const QVariantMap& options) {
        return QStringLiteral("%1/request/%2/%3")
            .arg(kPortalPath, sender(call),
                 options.value(QStringLiteral("handle_token")).toString());
    }
    static QList<FakeShortcut> listOption(const QVariant& v) {
        QList<FakeShortcut> list;
        if (v.canConvert<QDBusArgument>()) v.value<QDBusArgument>() >> list;
        return list;
    }
    // The shortcuts as the desktop lists them once bound: the preferred trigger as KDE names
    // it ("CTRL+ALT+g" becomes "Ctrl+Alt+G").
    static QList<FakeShortcut> bound(const QList<FakeShortcut>& wanted) {
        QList<FakeShortcut> list;
        for (const FakeShortcut& s : wanted) {
            QString trigger = s.properties.value(QStringLiteral("preferred_trigger")).toString();
            trigger.replace(QLatin1String("CTRL"), QLatin1String("Ctrl"));
            trigger.replace(QLatin1String("ALT"), QLatin1String("Alt"));
            if (!trigger.isEmpty()) trigger[trigger.size() - 1] = trigger.back().toUpper();
            QVariantMap properties;
            properties.insert(QStringLiteral("description"),
                              s.properties.value(QStringLiteral("description")));
            properties.insert(QStringLiteral("trigger_description"), trigger);
            list.append({s.id, properties});
        }
        return list;
    }
    // The method's reply and then the Response, both delayMs late when a delay is set.
    QDBusObjectPath respond(const QDBusMessage& call, const QString& path, uint code,
                            const QVariantMap& results) {
        if (behaviour_.delayMs > 0) call.setDelayedReply(true);
        QTimer::singleShot(behaviour_.delayMs, this, [this, call, path, code, results] {
            if (behaviour_.delayMs > 0) {
                bus_.send(call.createReply(QVariant::fromValue(QDBusObjectPath(path))));
                QMutexLocker lock(&mutex_);
                ++log_.lateReplies;
            }
            QDBusMessage response = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            response << code << results;
            bus_.send(response);
        });
        return QDBusObjectPath(path);
    }

    QDBusConnection bus_;
    Behaviour behaviour_;
    QMutex mutex_;
    Log log_;
    QString lastSession_;
    std::map<QString, QVariant> keys_;  // Plasma 5.27: the key of each shortcut it has seen
    std::map<QString, std::unique_ptr<FakePortalSession>> sessions_;  // the fake's thread only
};

// org.kde.KGlobalAccel's setForeignShortcut (Plasma 5) or setForeignShortcutKeys (Plasma 6),
// handing the key to the fake portal; a call the service does not have is answered as D-Bus
// answers an unknown method.
class FakeKGlobalAccel : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KGlobalAccel")
  public:
    using Kde = FakeShortcutsPortal::Behaviour::Kde;
    FakeKGlobalAccel(FakeShortcutsPortal* portal, Kde kde) : portal_(portal), kde_(kde) {}
  public Q_SLOTS:
    void setForeignShortcut(const QStringList& actionId, const QList<int>& keys) {
        if (kde_ != Kde::Plasma5) return unknown();
        if (actionId.size() >= 2 && actionId[0] == QLatin1String("Tessarin") && !keys.isEmpty())
            portal_->setKey(actionId[1], keys.first());
    }
    void setForeignShortcutKeys(const QStringList& actionId,
                                const QList<tessarin::KdeKeySequence>& keys) {
        if (kde_ != Kde::Plasma6) return unknown();
        if (actionId.size() >= 2 && actionId[0] == QLatin1String("Tessarin") && !keys.isEmpty() &&
            !keys.first().keys.isEmpty())
            portal_->setKey(actionId[1], keys.first().keys.first());
    }

  private:
    void unknown() { sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method")); }
    FakeShortcutsPortal* portal_;
    Kde kde_;
};

// The fake registered as the portal on a connection and a thread of its own.
class PortalOnBus {
  public:
    explicit PortalOnBus(FakeShortcutsPortal::Behaviour behaviour)
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("fake-shortcuts-portal"))) {
        qDBusRegisterMetaType<FakeShortcut>();
        qDBusRegisterMetaType<QList<FakeShortcut>>();
        qDBusRegisterMetaType<KdeKeySequence>();
        qDBusRegisterMetaType<QList<KdeKeySequence>>();
        thread_.start();
        portal_ = new FakeShortcutsPortal(bus_, behaviour);
        portal_->moveToThread(&thread_);
        bus_.registerObject(kPortalPath, portal_, QDBusConnection::ExportAllSlots);
        kglobalaccel_ = new FakeKGlobalAccel(portal_, behaviour.kde);
        kglobalaccel_->moveToThread(&thread_);
        bus_.registerObject(QStringLiteral("/kglobalaccel"), kglobalaccel_,
                            QDBusConnection::ExportAllSlots);
        // The name is taken on the fake's thread: QtDBus takes a name taken on the client's
        // thread for the client's own and would match the portal's signals against the client.
        QMetaObject::invokeMethod(
            portal_,
            [this] {
                registered_ =
                    bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop")) &&
                    bus_.registerService(QStringLiteral("org.kde.kglobalaccel"));
            },
            Qt::BlockingQueuedConnection);
    }
    ~PortalOnBus() {
        bus_.unregisterObject(kPortalPath);
        bus_.unregisterObject(QStringLiteral("/kglobalaccel"));
        QMetaObject::invokeMethod(
            portal_,
            [this] {
                bus_.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
                bus_.unregisterService(QStringLiteral("org.kde.kglobalaccel"));
                delete kglobalaccel_;
                delete portal_;
            },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-shortcuts-portal"));
    }
    bool registered() const { return registered_; }
    FakeShortcutsPortal& portal() { return *portal_; }

  private:
    QDBusConnection bus_;
    QThread thread_;
    FakeShortcutsPortal* portal_;
    FakeKGlobalAccel* kglobalaccel_;
    bool registered_ = false;
};

}  // namespace tessarin::test
