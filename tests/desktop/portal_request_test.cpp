// Which sender counts as the desktop portal, asked of a private session bus (the test runs
// under dbus-run-session) with other connections standing in for the portal and for strangers.
#include "desktop/portal_request.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QObject>
#include <functional>

#include "desktop/name_owner_calls.h"
#include "session_bus.h"

namespace tessarin {
namespace {

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "portal_request_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

bool runUntil(int ms, const std::function<bool()>& done) {
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents();
    return done();
}

// Runs the events for a moment: long enough for a bus answer to come and be handled.
void settle() {
    runUntil(300, [] { return false; });
}

TEST(PortalSender, TheOwnerIsAskedOnceAndFollowedWhenTheNameChangesHands) {
    app();
    TESSARIN_NEED_SESSION_BUS();
    const QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnection first =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("first"));
    QDBusConnection second =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second"));
    ASSERT_TRUE(first.registerService(portal::kService));
    NameOwnerCalls calls(portal::kService);
    ASSERT_TRUE(calls.monitoring());
    QObject context;
    int taken = 0;
    auto take = [&] { ++taken; };

    // A shortcut pressed three times: one question to the bus, three signals taken.
    for (int i = 1; i <= 3; ++i) {
        portal::whenSentByPortal(bus, first.baseService(), &context, take);
        ASSERT_TRUE(runUntil(5000, [&] { return taken == i; })) << i;
    }
    EXPECT_EQ(calls.countAfterPing(bus), 1);

    // Another program's signal is not taken.
    portal::whenSentByPortal(bus, second.baseService(), &context, take);
    ASSERT_TRUE(runUntil(5000, [&] { return calls.countAfterPing(bus) == 2; }));
    settle();
    EXPECT_EQ(taken, 3);

    // The portal starts again under another connection: its signals are taken, the old
    // owner's no longer.
    ASSERT_TRUE(first.unregisterService(portal::kService));
    ASSERT_TRUE(second.registerService(portal::kService));
    calls.countAfterPing(bus);
    settle();
    portal::whenSentByPortal(bus, second.baseService(), &context, take);
    ASSERT_TRUE(runUntil(5000, [&] { return taken == 4; }));
    portal::whenSentByPortal(bus, first.baseService(), &context, take);
    ASSERT_TRUE(runUntil(5000, [&] { return calls.countAfterPing(bus) >= 3; }));
    settle();
    EXPECT_EQ(taken, 4);

    // Nothing runs for a context that is gone.
    auto gone = std::make_unique<QObject>();
    portal::whenSentByPortal(bus, second.baseService(), gone.get(), take);
    gone.reset();
    settle();
    EXPECT_EQ(taken, 4);

    QDBusConnection::disconnectFromBus(QStringLiteral("first"));
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

}  // namespace
}  // namespace tessarin
