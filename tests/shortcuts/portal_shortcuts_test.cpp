// The global-shortcuts portal client against a fake portal on a private session bus (the test
// runs under dbus-run-session): the desktops that offer the portal cannot run here.
#include "shortcuts/portal_shortcuts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <vector>

#include "session_bus.h"
#include "shortcuts/fake_shortcuts_portal.h"

namespace tessarin {
namespace {

using test::FakeShortcutsPortal;
using test::PortalOnBus;
using Desktop = FakeShortcutsPortal::Desktop;
using Status = PortalShortcuts::Status;

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "portal_shortcuts_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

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

// Waits for the conversation to end and returns how it ended.
Status settled(PortalShortcuts& shortcuts) {
    within(5000, [&] {
        const Status s = shortcuts.status();
        return s != Status::Idle && s != Status::Asking;
    });
    return shortcuts.status();
}

std::vector<std::string> texts(const std::array<QString, 3>& triggers) {
    return {triggers[0].toStdString(), triggers[1].toStdString(), triggers[2].toStdString()};
}

class PortalShortcutsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        TESSARIN_NEED_SESSION_BUS();
    }
};

// KDE Plasma 5.27 binds what CreateSession names and would open its settings on BindShortcuts;
// the standard portal binds in BindShortcuts. Either way the answer lists the keys bound, the
// session has the same token at every start, and only its own activations act.
TEST_F(PortalShortcutsTest, BindsOnEitherKindOfDesktopAndActsOnItsOwnSessionOnly) {
    struct Case {
        Desktop desktop;
        int bindShortcutsCalls;
    };
    for (const Case c : {Case{Desktop::Plasma527, 0}, Case{Desktop::Standard, 1}}) {
        SCOPED_TRACE(c.desktop == Desktop::Plasma527 ? "Plasma 5.27" : "standard");
        PortalOnBus fake({c.desktop});
        ASSERT_TRUE(fake.registered());
        PortalShortcuts shortcuts;
        std::vector<int> actions;
        QObject::connect(&shortcuts, &PortalShortcuts::activated,
                         [&](int action) { actions.push_back(action); });
        shortcuts.bind({QChar('G'), QChar('S'), QChar('7')});
        ASSERT_EQ(settled(shortcuts), Status::Answered);
        EXPECT_EQ(texts(shortcuts.triggers()),
                  (std::vector<std::string>{"Ctrl+Alt+G", "Ctrl+Alt+S", "Ctrl+Alt+7"}));

        const FakeShortcutsPortal::Log log = fake.portal().log();
        EXPECT_EQ(log.bindShortcuts, c.bindShortcutsCalls);
        EXPECT_EQ(log.sessionTokens, QStringList{QStringLiteral("Tessarin")});
        ASSERT_EQ(log.shortcuts.size(), 3);
        const char* ids[] = {"capture", "minimise", "quit"};
        const char* triggers[] = {"CTRL+ALT+g", "CTRL+ALT+s", "CTRL+ALT+7"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(log.shortcuts[i].id, QLatin1String(ids[i]));
            EXPECT_EQ(
                log.shortcuts[i].properties.value(QStringLiteral("preferred_trigger")).toString(),
                QLatin1String(triggers[i]));
        }

        const QString session = fake.portal().lastSession();
        fake.portal().activate(QStringLiteral("/org/freedesktop/portal/desktop/session/x/other"),
                               QStringLiteral("capture"));
        fake.portal().activate(session, QStringLiteral("unknown"));
        fake.portal().activate(session, QStringLiteral("minimise"));
        fake.portal().activate(session, QStringLiteral("quit"));
        fake.portal().activate(session, QStringLiteral("capture"));
        ASSERT_TRUE(within(3000, [&] { return actions.size() >= 3; }));
        within(200, [] { return false; });  // anything wrongly let through arrives by now
        EXPECT_EQ(actions, (std::vector<int>{1, 2, 0}));
    }
}

// New letters close the old session first (its token is taken again) and bind in a new one;
// letters changed again while the desktop still answers are bound once it has.
TEST_F(PortalShortcutsTest, NewLettersAreBoundInANewSession) {
    PortalOnBus fake({Desktop::Standard, 0, false, 300});
    ASSERT_TRUE(fake.registered());
    PortalShortcuts shortcuts;
    shortcuts.bind({QChar('G'), QChar('S'), QChar('X')});
    ASSERT_EQ(settled(shortcuts), Status::Answered);

    shortcuts.bind({QChar('M'), QChar('S'), QChar('X')});
    EXPECT_EQ(shortcuts.status(), Status::Asking);
    shortcuts.bind({QChar('M'), QChar('N'), QChar('X')});
    ASSERT_TRUE(within(5000, [&] { return fake.portal().log().createSessions == 3; }));
    ASSERT_EQ(settled(shortcuts), Status::Answered);
    EXPECT_EQ(texts(shortcuts.triggers()),
              (std::vector<std::string>{"Ctrl+Alt+M", "Ctrl+Alt+N", "Ctrl+Alt+X"}));
    const FakeShortcutsPortal::Log log = fake.portal().log();
    EXPECT_EQ(log.closes, 2);
    EXPECT_EQ(log.sessionTokens.size(), 3);
}

// KDE Plasma keeps the key it has for a shortcut it has seen: the portal alone does not move it,
// and the answer says so (the shortcut-key window shows the key KDE kept).
TEST_F(PortalShortcutsTest, PlasmaKeepsTheKeyItHas) {
    PortalOnBus fake({Desktop::Plasma527});
    ASSERT_TRUE(fake.registered());
    PortalShortcuts shortcuts;
    shortcuts.bind({QChar('G'), QChar('S'), QChar('X')});
    ASSERT_EQ(settled(shortcuts), Status::Answered);
    shortcuts.bind({QChar('M'), QChar('S'), QChar('X')});
    ASSERT_TRUE(within(5000, [&] { return fake.portal().log().createSessions == 2; }));
    ASSERT_EQ(settled(shortcuts), Status::Answered);
    EXPECT_EQ(shortcuts.triggers()[0], QStringLiteral("Ctrl+Alt+G"));
}

// Each way the desktop can fail to bind is told apart from the others and from "not asked".
TEST_F(PortalShortcutsTest, RefusalEmptyAnswerAndNoPortal) {
    {
        PortalOnBus fake({Desktop::Standard, 1});  // the user declined
        ASSERT_TRUE(fake.registered());
        PortalShortcuts shortcuts;
        EXPECT_EQ(shortcuts.status(), Status::Idle);
        shortcuts.bind({QChar('G'), QChar('S'), QChar('X')});
        EXPECT_EQ(settled(shortcuts), Status::Refused);
        EXPECT_EQ(fake.portal().log().bindShortcuts, 1);
        EXPECT_EQ(texts(shortcuts.triggers()), (std::vector<std::string>{"", "", ""}));
    }
    {
        PortalOnBus fake({Desktop::Standard, 0, true});  // success, but nothing bound
        ASSERT_TRUE(fake.registered());
        PortalShortcuts shortcuts;
        shortcuts.bind({QChar('G'), QChar('S'), QChar('X')});
        EXPECT_EQ(settled(shortcuts), Status::Answered);
        EXPECT_EQ(texts(shortcuts.triggers()), (std::vector<std::string>{"", "", ""}));
    }
    PortalShortcuts none;
    none.bind({QChar('G'), QChar('S'), QChar('X')});
    EXPECT_EQ(settled(none), Status::NoPortal);
}

}  // namespace
}  // namespace tessarin
