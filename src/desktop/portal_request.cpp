#include "desktop/portal_request.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QThread>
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

namespace {

// The portal's owner as last looked up on one connection, so that a run of the portal's signals
// (each desktop shortcut pressed, each answer) costs one lookup, not one each. It is forgotten
// whenever the bus says the portal's name changed hands. Anyone may send that signal, so it only
// ever makes the next signal ask again; a sender that is not the owner kept here is asked about
// too, so a portal that has just started again is not turned away.
class PortalOwnerCache : public QObject {
    Q_OBJECT
  public:
    // The cache for `bus`, made on the first call from this thread; nothing on any other thread.
    static PortalOwnerCache* forBus(const QDBusConnection& bus) {
        static QMutex mutex;
        static QHash<QString, QPointer<PortalOwnerCache>> caches;
        const QMutexLocker lock(&mutex);
        QPointer<PortalOwnerCache>& cache = caches[bus.name()];
        if (!cache) {
            cache = new PortalOwnerCache(bus);
            // Gone with the application, or at once where there is none (then it is not used).
            if (QCoreApplication::instance())
                cache->setParent(QCoreApplication::instance());
            else
                cache->deleteLater();
        }
        return cache->thread() == QThread::currentThread() ? cache.data() : nullptr;
    }

    QString owner;
    quint64 changes = 0;

  public Q_SLOTS:
    void nameOwnerChanged(const QString& name, const QString&, const QString&) {
        if (name != kService) return;
        owner.clear();
        ++changes;
    }

  private:
    explicit PortalOwnerCache(const QDBusConnection& bus) {
        // No service named, so Qt looks nothing up; the bus sends only the portal's changes.
        QDBusConnection(bus).connect(QString(), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus"),
                                     QStringLiteral("NameOwnerChanged"), QStringList{kService},
                                     QString(), this,
                                     SLOT(nameOwnerChanged(QString, QString, QString)));
    }
};

}  // namespace

void whenSentByPortal(const QDBusConnection& bus, const QString& sender, QObject* context,
                      std::function<void()> then) {
    if (sender.isEmpty() || !bus.isConnected()) return;
    QPointer<PortalOwnerCache> cache = PortalOwnerCache::forBus(bus);
    if (cache && cache->owner == sender) {
        // Queued like the answer of a lookup would be, so callers see one order either way.
        QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
        return;
    }
    const quint64 changes = cache ? cache->changes : 0;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    ask << kService;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask, kCallTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, sender, cache, changes, then = std::move(then)] {
                         watcher->deleteLater();
                         const QDBusPendingReply<QString> owner = *watcher;
                         if (!owner.isValid()) return;
                         // Kept only if the name did not change hands while it was asked.
                         if (cache && cache->changes == changes) cache->owner = owner.value();
                         if (owner.value() == sender) then();
                     });
}

}  // namespace tessarin::portal

#include "portal_request.moc"
