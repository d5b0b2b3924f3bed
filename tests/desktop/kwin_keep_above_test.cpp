// KWin's keep-above script against a fake KWin scripting service on a private session bus
// (the test runs under dbus-run-session): which scripts are loaded, run and unloaded.
#include "desktop/kwin_keep_above.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QMap>
#include <QStringList>

#include "session_bus.h"

namespace tessarin {
namespace {

// Creates one QCoreApplication on the first call and keeps it for the whole process, so
// processEvents and the D-Bus connections have an application object; argc and argv are static
// because Qt keeps a reference to argc.
QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "kwin_keep_above_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

// One loaded script's object (KWin 6: /Scripting/ScriptID).
class FakeScript : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Script")
  public:
    // log_ is the fake service's own log, so runs are recorded in one sequence with loads and
    // unloads.
    explicit FakeScript(QStringList& log, QString name) : log_(log), name_(std::move(name)) {}
  public Q_SLOTS:
    void run() { log_ << QStringLiteral("run ") + name_; }

  private:
    QStringList& log_;
    QString name_;
};

// org.kde.kwin.Scripting as KWin offers it: a name that is loaded already does not load again
// (-1); start() runs every loaded script, whoever loaded it.
class FakeScripting : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")
  public:
    FakeScripting(QDBusConnection bus, bool scriptObjects)
        : bus_(std::move(bus)), scriptObjects_(scriptObjects) {}
    ~FakeScripting() override { qDeleteAll(objects_); }

  public Q_SLOTS:
    // Every call is logged, even one refused as a duplicate, so a test sees the attempt; ids count
    // up from 1 and are never reused.
    int loadScript(const QString&, const QString& name) {
        log << QStringLiteral("load ") + name;
        if (loaded.contains(name)) return -1;
        const int id = nextId_++;
        loaded.insert(name, id);
        // With scriptObjects false the script is still loaded, but nothing is exported at its
        // /Scripting/Script<id> path to call run on.
        if (scriptObjects_) {
            auto* script = new FakeScript(log, name);
            objects_ << script;
            bus_.registerObject(QStringLiteral("/Scripting/Script%1").arg(id), script,
                                QDBusConnection::ExportAllSlots);
        }
        return id;
    }
    // Returns whether the name was loaded; a second unload of the same name gives false.
    bool unloadScript(const QString& name) {
        log << QStringLiteral("unload ") + name;
        return loaded.remove(name) > 0;
    }
    void start() { log << QStringLiteral("start all"); }

  public:
    // Public so a test can seed scripts left by others and read the outcome directly.
    QMap<QString, int> loaded;
    QStringList log;

  private:
    QDBusConnection bus_;
    bool scriptObjects_;
    int nextId_ = 1;
    QList<QObject*> objects_;
};

// Serves the fake scripting service as org.kde.KWin on a connection of its own, named fake-kwin.
class KWinOnBus {
  public:
    // bus_ is declared before scripting_, so it is already connected when scripting_ copies it.
    explicit KWinOnBus(bool scriptObjects)
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("fake-kwin"))),
          scripting_(bus_, scriptObjects) {
        bus_.registerObject(QStringLiteral("/Scripting"), &scripting_,
                            QDBusConnection::ExportAllSlots);
        // False when another connection holds the name already; each test asserts on it before
        // going on.
        registered_ = bus_.registerService(QStringLiteral("org.kde.KWin"));
    }
    // Releases the name, then drops the named connection, so the next test can connect under the
    // same name.
    ~KWinOnBus() {
        bus_.unregisterService(QStringLiteral("org.kde.KWin"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-kwin"));
    }
    bool registered() const { return registered_; }
    FakeScripting& scripting() { return scripting_; }

  private:
    QDBusConnection bus_;
    FakeScripting scripting_;
    bool registered_ = false;
};

// Starts keepAbove and pumps events for up to 10 s until finished is emitted; nullopt means it
// never finished, otherwise it holds the reported result.
std::optional<bool> started(KWinKeepAbove& keepAbove) {
    std::optional<bool> running;
    QObject::connect(&keepAbove, &KWinKeepAbove::finished, [&](bool r) { running = r; });
    keepAbove.start();
    QElapsedTimer clock;
    clock.start();
    while (!running && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return running;
}

class KWinKeepAboveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        TESSARIN_NEED_SESSION_BUS();
    }
};

TEST_F(KWinKeepAboveTest, AnEarlierCopyIsUnloadedAndOnlyOursRuns) {
    KWinOnBus kwin(true);
    ASSERT_TRUE(kwin.registered());
    // Left by a copy of the program that crashed, and a script of someone else's.
    kwin.scripting().loaded.insert(QStringLiteral("tessarin-keep-above"), 90);
    kwin.scripting().loaded.insert(QStringLiteral("someone-elses"), 91);
    // Clearing the log leaves only the calls that KWinKeepAbove makes.
    kwin.scripting().log.clear();
    {
        KWinKeepAbove keepAbove(QStringLiteral("tessarin"));
        EXPECT_EQ(started(keepAbove), std::optional<bool>(true));
        // The stale copy is unloaded first, so the load that follows is not refused with -1; then
        // run is called on our script's own object, and start never appears.
        EXPECT_EQ(kwin.scripting().log,
                  (QStringList{"unload tessarin-keep-above", "load tessarin-keep-above",
                               "run tessarin-keep-above"}));
        EXPECT_TRUE(kwin.scripting().loaded.contains(QStringLiteral("someone-elses")));
    }
    // Unloaded as the program ends (without waiting for KWin's answer).
    QElapsedTimer clock;
    clock.start();
    // The unload is sent when keepAbove is destroyed and arrives asynchronously, so events are
    // pumped for up to 5 s until the name is gone.
    while (kwin.scripting().loaded.contains(QStringLiteral("tessarin-keep-above")) &&
           clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(kwin.scripting().loaded.keys(), QStringList{"someone-elses"});
}

TEST_F(KWinKeepAboveTest, WhereOurScriptCannotBeRunNothingElseIsStarted) {
    // A KWin whose scripts have no objects to run them on: KWin's start would run every
    // loaded script, others' too.
    KWinOnBus kwin(false);
    // With no script objects there is no run to call; only KWin's start would be left, and it
    // would run someone-elses too.
    ASSERT_TRUE(kwin.registered());
    kwin.scripting().loaded.insert(QStringLiteral("someone-elses"), 91);
    KWinKeepAbove keepAbove(QStringLiteral("tessarin"));
    EXPECT_EQ(started(keepAbove), std::optional<bool>(false));
    EXPECT_FALSE(kwin.scripting().log.contains(QStringLiteral("start all")));
    QElapsedTimer clock;
    clock.start();
    while (kwin.scripting().loaded.contains(QStringLiteral("tessarin-keep-above")) &&
           clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Even when its script cannot run, the loaded script must be unloaded again.
    EXPECT_FALSE(kwin.scripting().loaded.contains(QStringLiteral("tessarin-keep-above")))
        << "a script that does not run stays loaded";
}

}  // namespace
}  // namespace tessarin

#include "kwin_keep_above_test.moc"
