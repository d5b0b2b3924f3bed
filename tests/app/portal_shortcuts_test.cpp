// The global-shortcuts portal client against a fake portal on a private session bus (the test
// runs under dbus-run-session): the desktops that offer the portal cannot run here.
#include "app/portal_shortcuts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <functional>
#include <vector>

// One shortcut as BindShortcuts takes it: an id and a property map, marshalled as a D-Bus
// structure by the two operators below.
struct FakeShortcut {
    QString id;
    QVariantMap properties;
};
QDBusArgument& operator<<(QDBusArgument& a, const FakeShortcut& s) {
    a.beginStructure();
    a << s.id << s.properties;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, FakeShortcut& s) {
    a.beginStructure();
    a >> s.id >> s.properties;
    a.endStructure();
    return a;
}
Q_DECLARE_METATYPE(FakeShortcut)

namespace tessarin {
namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSession = QStringLiteral("/org/freedesktop/portal/desktop/session/test/one");

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "portal_shortcuts_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

// Builds the Request path a portal client listens on: the caller's unique bus name without its
// leading colon, dots made underscores, then the handle_token it sent; sender :1.42 with token t1
// gives .../request/1_42/t1.
QString requestPath(const QDBusMessage& call, const QVariantMap& options) {
    QString sender = call.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("%1/request/%2/%3")
        .arg(kPath, sender, options.value(QStringLiteral("handle_token")).toString());
}

// org.freedesktop.portal.GlobalShortcuts as xdg-desktop-portal offers it.
class FakeShortcutsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
  public:
    // bindAnswer is the code every BindShortcuts response carries; the tests use 0 for success and
    // 1 for a refusal.
    FakeShortcutsPortal(QDBusConnection bus, uint bindAnswer)
        : bus_(std::move(bus)), bindAnswer_(bindAnswer) {}

    // Returns a copy under the lock, since BindShortcuts fills the list on the portal's thread
    // while the test reads it on its own.
    std::vector<FakeShortcut> shortcuts() {
        QMutexLocker lock(&mutex_);
        return shortcuts_;
    }
    // Sends Activated for whatever session path is given, so a test can check that the client
    // drops sessions not its own.
    void activate(const QString& session, const QString& id) {
        QDBusMessage signal = QDBusMessage::createSignal(
            kPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
            QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(0)
               << QVariantMap();
        bus_.send(signal);
    }

  public Q_SLOTS:
    // Replies at once with the Request path; the Response carrying the fixed session handle
    // kSession follows later.
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& call) {
        QVariantMap results;
        results.insert(QStringLiteral("session_handle"), kSession);
        return respond(requestPath(call, options), 0, results);
    }
    QDBusObjectPath BindShortcuts(const QDBusObjectPath&, const QList<FakeShortcut>& shortcuts,
                                  const QString&, const QVariantMap& options,
                                  const QDBusMessage& call) {
        {
            QMutexLocker lock(&mutex_);
            // Each bind replaces the list from any earlier one.
            shortcuts_.assign(shortcuts.begin(), shortcuts.end());
        }
        return respond(requestPath(call, options), bindAnswer_, {});
    }

  private:
    QDBusObjectPath respond(const QString& path, uint code, const QVariantMap& results) {
        // Queued on the portal's thread, so the Response signal goes out only after this call has
        // returned its reply.
        QMetaObject::invokeMethod(
            this,
            [this, path, code, results] {
                QDBusMessage response = QDBusMessage::createSignal(
                    path, QStringLiteral("org.freedesktop.portal.Request"),
                    QStringLiteral("Response"));
                response << code << results;
                bus_.send(response);
            },
            Qt::QueuedConnection);
        return QDBusObjectPath(path);
    }

    QDBusConnection bus_;
    uint bindAnswer_;
    QMutex mutex_;
    std::vector<FakeShortcut> shortcuts_;
};

// The fake on a connection and a thread of its own (the client's first call blocks).
class PortalOnBus {
  public:
    // A connection of its own under a private name, so the fake serves calls on the session bus
    // apart from the default connection the client uses.
    explicit PortalOnBus(uint bindAnswer)
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("fake-shortcuts-portal"))) {
        // The shortcut type and its list are registered before the object whose slots take them is
        // exported.
        qDBusRegisterMetaType<FakeShortcut>();
        qDBusRegisterMetaType<QList<FakeShortcut>>();
        // Started before the portal moves there, so the portal's queued responses run on it.
        thread_.start();
        portal_ = new FakeShortcutsPortal(bus_, bindAnswer);
        portal_->moveToThread(&thread_);
        bus_.registerObject(kPath, portal_, QDBusConnection::ExportAllSlots);
        // Records whether the portal's well-known name was taken; the tests stop when it was not.
        registered_ = bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    // Names go first so no new calls arrive, and the thread stops before the portal it ran is
    // deleted.
    ~PortalOnBus() {
        bus_.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        bus_.unregisterObject(kPath);
        thread_.quit();
        thread_.wait();
        delete portal_;
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-shortcuts-portal"));
    }
    bool registered() const { return registered_; }
    FakeShortcutsPortal& portal() { return *portal_; }

  private:
    QDBusConnection bus_;
    QThread thread_;
    FakeShortcutsPortal* portal_;
    bool registered_ = false;
};

// Checks done, then runs this thread's events for up to 20 ms and sleeps 5 ms, until ms
// milliseconds pass, with one last check at the end; given a done that is always false, it just
// runs events for that long.
bool within(int ms, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (done()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

class PortalShortcutsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    }
};

TEST_F(PortalShortcutsTest, BindsCtrlAltLettersAndActsOnItsOwnSessionOnly) {
    PortalOnBus fake(0);
    ASSERT_TRUE(fake.registered());
    ASSERT_TRUE(PortalShortcuts::available());
    PortalShortcuts shortcuts;
    std::vector<int> actions;
    QObject::connect(&shortcuts, &PortalShortcuts::activated,
                     [&](int action) { actions.push_back(action); });
    // The three characters become the triggers of capture, minimise and quit in that order;
    // letters are lowered, the digit kept as it is.
    ASSERT_TRUE(shortcuts.start({QChar('G'), QChar('S'), QChar('7')}));
    ASSERT_TRUE(within(3000, [&] { return shortcuts.bound(); }));

    const std::vector<FakeShortcut> bound = fake.portal().shortcuts();
    ASSERT_EQ(bound.size(), 3u);
    const char* ids[] = {"capture", "minimise", "quit"};
    const char* triggers[] = {"CTRL+ALT+g", "CTRL+ALT+s", "CTRL+ALT+7"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(bound[i].id, QLatin1String(ids[i]));
        EXPECT_EQ(bound[i].properties.value(QStringLiteral("preferred_trigger")).toString(),
                  QLatin1String(triggers[i]));
    }

    // An activation for another session and one with an unknown id must both be dropped; only the
    // last three may reach activated.
    fake.portal().activate(QStringLiteral("/org/freedesktop/portal/desktop/session/x/other"),
                           QStringLiteral("capture"));
    fake.portal().activate(kSession, QStringLiteral("unknown"));
    fake.portal().activate(kSession, QStringLiteral("minimise"));
    fake.portal().activate(kSession, QStringLiteral("quit"));
    fake.portal().activate(kSession, QStringLiteral("capture"));
    ASSERT_TRUE(within(3000, [&] { return actions.size() >= 3; }));
    within(200, [] { return false; });  // anything wrongly let through arrives by now
    // In order of arrival: minimise is action 1, quit 2, capture 0.
    EXPECT_EQ(actions, (std::vector<int>{1, 2, 0}));
}

TEST_F(PortalShortcutsTest, RefusedBindingOrNoPortal) {
    {
        PortalOnBus fake(1);  // the user declined
        ASSERT_TRUE(fake.registered());
        PortalShortcuts shortcuts;
        // start still succeeds because the portal answers; the refusal shows only in bound staying
        // false.
        ASSERT_TRUE(shortcuts.start({QChar('G'), QChar('S'), QChar('X')}));
        within(500, [] { return false; });
        EXPECT_FALSE(shortcuts.bound());
    }
    // Once the fake has left the bus no portal name remains, so available is false and start
    // fails.
    EXPECT_FALSE(PortalShortcuts::available());
    PortalShortcuts none;
    EXPECT_FALSE(none.start({QChar('G'), QChar('S'), QChar('X')}));
}

}  // namespace
}  // namespace tessarin

#include "portal_shortcuts_test.moc"
