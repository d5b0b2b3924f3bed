// The shortcuts where the desktop binds them, with the real windows: the tool bar answers
// while the portal takes 3 s to answer, and the shortcut window shows what was bound.
#include "shortcuts/desktop_shortcuts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "dialogs/dialog_fixture.h"
#include "dialogs/shortcut_keys_window.h"
#include "main_window/main_window.h"
#include "session_bus.h"
#include "shortcuts/fake_shortcuts_portal.h"
#include "test_application.h"

namespace tessarin {
namespace {

using test::FakeShortcutsPortal;
using test::PortalOnBus;
using Status = PortalShortcuts::Status;

bool within(int ms, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (done()) return true;
        QTest::qWait(20);
    }
    return done();
}

std::string shown(const ShortcutKeysWindow& form) {
    std::string s;
    for (const QLabel* label : form.desktopKeyLabels) {
        s += label->isVisibleTo(&form) ? label->text().toStdString() : "(hidden)";
        s += ";";
    }
    return s;
}

class DesktopShortcutsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::testApp();
        TESSARIN_NEED_SESSION_BUS();
        for (std::size_t i = 0; i < 3; ++i) {
            shortcutLetters[i] = std::string(kDefaultShortcutLetters[i]);
            shortcutKeyCodes[i] = keyCodeOfLetter(shortcutLetters[i]);
        }
        form1_ = std::make_unique<MainWindow>();
        theMainWindow = form1_.get();
        form4_ = std::make_unique<ShortcutKeysWindow>();
        theShortcutKeysWindow = form4_.get();
    }
    void TearDown() override {
        theShortcutKeysWindow = nullptr;
        form4_.reset();
        theMainWindow = nullptr;
        form1_.reset();
    }
    // The windows attach themselves as the program does at start.
    void attach(DesktopShortcuts& shortcuts) {
        form1_->attachDesktopShortcuts(shortcuts);
        form4_->attachDesktopShortcuts(shortcuts);
    }
    std::unique_ptr<MainWindow> form1_;
    std::unique_ptr<ShortcutKeysWindow> form4_;
};

// Neither the question whether there is a portal nor the session wait for the desktop: the
// tool bar is up and handles a click before the portal has answered anything.
TEST_F(DesktopShortcutsTest, ToolBarAnswersWhileThePortalTakesThreeSeconds) {
    PortalOnBus fake({FakeShortcutsPortal::Desktop::Standard, 0, false, 3000});
    ASSERT_TRUE(fake.registered());
    DesktopShortcuts shortcuts(false, nullptr);
    attach(shortcuts);
    form1_->show();
    shortcuts.start();
    EXPECT_EQ(fake.portal().log().lateReplies, 0) << "start() waited for the portal";
    EXPECT_EQ(shortcuts.portal().status(), Status::Asking);
    EXPECT_EQ(shown(*form4_), "確認中;確認中;確認中;");

    QTest::mouseClick(form1_->minimiseButton, Qt::LeftButton);
    EXPECT_TRUE(form1_->isMinimized());
    EXPECT_EQ(fake.portal().log().lateReplies, 0) << "the click waited for the portal";

    ASSERT_TRUE(within(10000, [&] { return shortcuts.portal().status() == Status::Answered; }));
    EXPECT_EQ(shown(*form4_), "登録済み;登録済み;登録済み;");
    EXPECT_EQ(test::clippedTexts(form4_.get()), "");
}

// A new letter in the shortcut window is bound at once, on KDE Plasma through its shortcut
// service (it keeps the key it has otherwise); on X11 the column stays hidden and nothing is
// asked.
TEST_F(DesktopShortcutsTest, NewLetterIsBoundAndShown) {
    PortalOnBus fake({FakeShortcutsPortal::Desktop::Plasma527});
    ASSERT_TRUE(fake.registered());
    {
        DesktopShortcuts x11(true, nullptr);
        attach(x11);
        x11.start();
        EXPECT_EQ(shown(*form4_), "(hidden);(hidden);(hidden);");
        EXPECT_EQ(x11.portal().status(), Status::Idle);
    }
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    DesktopShortcuts shortcuts(false, nullptr);
    attach(shortcuts);
    qunsetenv("XDG_CURRENT_DESKTOP");
    shortcuts.start();
    ASSERT_TRUE(within(5000, [&] { return shortcuts.portal().status() == Status::Answered; }));
    form4_->captureActionRadio->setChecked(true);
    for (QPushButton* b : form4_->letterButtons) {
        if (b->text() == QLatin1String("M")) QTest::mouseClick(b, Qt::LeftButton);
    }
    ASSERT_TRUE(within(5000, [&] { return fake.portal().log().createSessions == 2; }));
    ASSERT_TRUE(within(5000, [&] { return shortcuts.portal().status() == Status::Answered; }));
    EXPECT_EQ(shortcuts.portal().triggers()[0], QStringLiteral("Ctrl+Alt+M"));
    EXPECT_EQ(shown(*form4_), "登録済み;登録済み;登録済み;");
    EXPECT_FALSE(form4_->gnomeAddButton->isVisibleTo(form4_.get()));

    // GNOME's offer and a long key of the desktop's own fit the window.
    DesktopShortcutView gnome;
    gnome.shown = true;
    gnome.keys = {QStringLiteral("Ctrl+Alt+Shift+M"), QStringLiteral("登録済み"),
                  QStringLiteral("未登録")};
    gnome.offerGnome = true;
    gnome.gnomeAdded = true;
    form4_->showDesktopShortcuts(gnome);
    EXPECT_TRUE(form4_->gnomeAddButton->isVisibleTo(form4_.get()));
    EXPECT_TRUE(form4_->gnomeRemoveButton->isVisibleTo(form4_.get()));
    EXPECT_EQ(test::clippedTexts(form4_.get()), "");
}

// KDE Plasma keeps the key it has: the new letter goes through KDE's shortcut service, by
// Plasma 5's call or Plasma 6's; a service that takes neither is said where the keys show.
TEST_F(DesktopShortcutsTest, KdeTakesTheNewLetterOrTheWindowSaysItDidNot) {
    using Kde = FakeShortcutsPortal::Behaviour::Kde;
    struct Case {
        const char* name;
        Kde kde;
        QString trigger;
        bool told;
    };
    const Case cases[] = {
        {"Plasma 5", Kde::Plasma5, QStringLiteral("Ctrl+Alt+M"), false},
        {"Plasma 6", Kde::Plasma6, QStringLiteral("Ctrl+Alt+M"), false},
        {"neither call", Kde::Refusing, QStringLiteral("Ctrl+Alt+G"), true},
    };
    const QString note = QStringLiteral("KDE のショートカット設定に書き込めませんでした");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shortcutLetters[0] = std::string(kDefaultShortcutLetters[0]);
        shortcutKeyCodes[0] = keyCodeOfLetter(shortcutLetters[0]);
        form4_ = std::make_unique<ShortcutKeysWindow>();  // with the letters as they are now
        theShortcutKeysWindow = form4_.get();
        FakeShortcutsPortal::Behaviour behaviour;
        behaviour.desktop = FakeShortcutsPortal::Desktop::Plasma527;
        behaviour.kde = c.kde;
        PortalOnBus fake(behaviour);
        ASSERT_TRUE(fake.registered());
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        DesktopShortcuts shortcuts(false, nullptr);
        attach(shortcuts);
        qunsetenv("XDG_CURRENT_DESKTOP");
        shortcuts.start();
        ASSERT_TRUE(within(5000, [&] { return shortcuts.portal().status() == Status::Answered; }));
        form4_->captureActionRadio->setChecked(true);
        for (QPushButton* b : form4_->letterButtons) {
            if (b->text() == QLatin1String("M")) QTest::mouseClick(b, Qt::LeftButton);
        }
        ASSERT_TRUE(within(5000, [&] { return fake.portal().log().createSessions == 2; }));
        ASSERT_TRUE(within(5000, [&] { return shortcuts.portal().status() == Status::Answered; }));
        EXPECT_EQ(shortcuts.portal().triggers()[0], c.trigger);
        EXPECT_EQ(form4_->desktopKeyLabels[0]->toolTip().contains(note), c.told)
            << qPrintable(form4_->desktopKeyLabels[0]->toolTip());
    }
}

// GNOME's custom shortcuts in memory: what the program reads and writes there. As dconf does,
// a write is taken up at once and stored (or dropped) later, when settle() has waited for it;
// until then a read gives the value asked for.
class MemoryGnomeShortcuts : public GnomeShortcuts {
  public:
    Entries read() override {
        std::lock_guard lock(mutex_);
        return pending ? *pending : entries;
    }
    bool write(const Entries& e) override {
        std::lock_guard lock(mutex_);
        ++writes;
        if (refuse) return false;
        pending = e;
        return true;
    }
    void settle() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::lock_guard lock(mutex_);
        if (pending && !dropLater) entries = *pending;
        pending.reset();
    }
    Entries entries;
    std::optional<Entries> pending;
    int writes = 0;
    bool refuse = false;     // refused at once
    bool dropLater = false;  // taken up, then dropped (dconf could not store it)

  private:
    std::mutex mutex_;
};

// GNOME (no shortcuts portal): the window offers GNOME's custom shortcuts, writes them only at
// the click, shows them bound, and removes them again; a refused write is said.
TEST_F(DesktopShortcutsTest, GnomeShortcutsOnlyWhenAskedAndRemovedAgain) {
    auto memory = std::make_unique<MemoryGnomeShortcuts>();
    MemoryGnomeShortcuts* gnome = memory.get();
    DesktopShortcuts shortcuts(false, std::move(memory));
    attach(shortcuts);
    shortcuts.start();
    ASSERT_TRUE(within(5000, [&] { return shortcuts.portal().status() == Status::NoPortal; }));
    form4_->show();
    EXPECT_EQ(gnome->writes, 0) << "written without the user asking";
    EXPECT_EQ(shown(*form4_), "未登録;未登録;未登録;");
    ASSERT_TRUE(form4_->gnomeAddButton->isVisibleTo(form4_.get()));
    EXPECT_FALSE(form4_->gnomeRemoveButton->isVisibleTo(form4_.get()));

    QTest::mouseClick(form4_->gnomeAddButton, Qt::LeftButton);
    EXPECT_EQ(gnome->writes, 1);
    // Shown as registered only once GNOME holds the entries.
    EXPECT_EQ(shown(*form4_), "未登録;未登録;未登録;");
    EXPECT_TRUE(within(3000, [&] { return shown(*form4_) == "登録済み;登録済み;登録済み;"; }));
    ASSERT_TRUE(gnome->entries[0]);
    EXPECT_EQ(gnome->entries[0]->binding, "<Control><Alt>g");
    const std::string program = QCoreApplication::applicationFilePath().toStdString();
    EXPECT_EQ(gnome->entries[2]->command, "'" + program + "' --quit");
    ASSERT_TRUE(form4_->gnomeRemoveButton->isVisibleTo(form4_.get()));

    QTest::mouseClick(form4_->gnomeRemoveButton, Qt::LeftButton);
    EXPECT_TRUE(within(3000, [&] { return shown(*form4_) == "未登録;未登録;未登録;"; }));
    for (const auto& e : gnome->entries) EXPECT_FALSE(e);

    const auto writeError = [&] {
        return form4_->findChild<QWidget*>(QStringLiteral("gnomeWriteError"));
    };
    struct Case {
        const char* name;
        bool refuse, dropLater;
    };
    for (const Case c :
         {Case{"refused at once", true, false}, Case{"taken up, then dropped", false, true}}) {
        SCOPED_TRACE(c.name);
        gnome->refuse = c.refuse;
        gnome->dropLater = c.dropLater;
        QTest::mouseClick(form4_->gnomeAddButton, Qt::LeftButton);
        EXPECT_TRUE(within(3000, [&] { return writeError() != nullptr; }));
        EXPECT_EQ(shown(*form4_), "未登録;未登録;未登録;");
        EXPECT_FALSE(form4_->gnomeRemoveButton->isVisibleTo(form4_.get()));
        if (QWidget* box = writeError()) delete box;
    }
    form4_->hide();
}

}  // namespace
}  // namespace tessarin
