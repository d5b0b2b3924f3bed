// The desktop portal back-end against a fake portal on a private session bus (the test runs
// under dbus-run-session); tests/e2e/desktop_capture_e2e.sh runs it against GNOME's and KDE's.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QBuffer>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "capture/desktop_duplication.h"
#include "capture/portal/portal_answer_listener.h"
#include "capture/portal/portal_crop.h"
#include "capture/portal/portal_file.h"
#include "capture/portal/portal_graphics_api.h"
#include "capture/portal/portal_screenshot.h"
#include "desktop/name_owner_calls.h"
#include "desktop/portal_request.h"
#include "fake_portal.h"
#include "session_bus.h"

namespace tessarin {
namespace {

// The portal's file is removed once the picture is handed over, a moment later.
bool goneWithin(const QString& path, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (QFile::exists(path)) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the event loop until `done` (true) or `ms` have passed (false).
template <class Done>
bool runUntil(int ms, Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

std::vector<PortalMonitor> oneMonitor(int w, int h) {
    return {{{0, 0, w, h}, w, h}};
}

class PortalCapture : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        TESSARIN_NEED_SESSION_BUS();
        ASSERT_TRUE(dir_.isValid());
        desktop_ = knownPicture(160, 48);
    }
    std::unique_ptr<DesktopDuplication> capture(const std::vector<PortalMonitor>& monitors,
                                                int index = 0, bool interactive = false) {
        const PortalMonitor& m = monitors[std::size_t(index)];
        return std::make_unique<DesktopDuplication>(
            makePortalGraphicsApi(QDBusConnection::sessionBus(), monitors, interactive), index,
            DesktopRect{m.logical.left, m.logical.top, m.deviceWidth, m.deviceHeight});
    }
    QTemporaryDir dir_;
    QImage desktop_;
};

TEST_F(PortalCapture, TheChosenMonitorsPartOfThePortalsPictureAndTheFileRemoved) {
    PortalOnBus fake({0, desktop_}, dir_.path());
    ASSERT_TRUE(fake.registered());
    const std::vector<PortalMonitor> monitors = {{{0, 0, 64, 48}, 64, 48},
                                                 {{64, 0, 96, 48}, 96, 48}};
    for (int index : {0, 1}) {
        auto c = capture(monitors, index);
        ASSERT_TRUE(c->isCreated()) << index;
        ASSERT_TRUE(frameWithin(*c, 5000)) << index;
        const QRect part = index == 0 ? QRect(0, 0, 64, 48) : QRect(64, 0, 96, 48);
        EXPECT_TRUE(sameAs(*c->lastFrame(), desktop_.copy(part))) << index;
        EXPECT_TRUE(goneWithin(fake.portal().written, 2000)) << "the portal's file is left behind";
    }
    EXPECT_FALSE(fake.portal().interactive) << "the portal must not open its own dialog";
    EXPECT_EQ(fake.portal().calls, 2);
}

TEST_F(PortalCapture, AMonitorAtAFractionalScaleComesAtItsOwnSize) {
    // A laptop at 175 % (2880 x 1800 device, 1646 x 1029 logical pixels) beside a monitor at
    // 100 %, in logical layout: the picture draws the laptop 2880 x 1801.
    const std::vector<PortalMonitor> monitors = {{{0, 0, 1646, 1029}, 2880, 1800},
                                                 {{1646, 0, 1920, 1080}, 1920, 1080}};
    ASSERT_EQ(portalCrop(6240, 1890, monitors, monitors[0]), (DesktopRect{0, 0, 2880, 1801}));
    PortalOnBus fake({0, knownPicture(6240, 1890)}, dir_.path());
    ASSERT_TRUE(fake.registered());
    auto c = capture(monitors, 0);
    ASSERT_TRUE(frameWithin(*c, 10000));
    EXPECT_EQ(c->lastFrame()->width(), 2880);
    EXPECT_EQ(c->lastFrame()->height(), 1800);
}

TEST_F(PortalCapture, TheDesktopsOwnDialogKeepsWhatTheUserTook) {
    {
        // The user framed a part of the desktop in the desktop's dialog: not the monitor's size.
        const QImage area = desktop_.copy(10, 5, 40, 30);
        PortalOnBus fake({0, area}, dir_.path());
        ASSERT_TRUE(fake.registered());
        auto c = capture(oneMonitor(160, 48), 0, true);
        ASSERT_TRUE(frameWithin(*c, 5000));
        EXPECT_TRUE(fake.portal().interactive);
        EXPECT_TRUE(sameAs(*c->lastFrame(), area));
    }
    // Closed without a picture: cancelled, not refused.
    PortalOnBus closed({1, {}}, dir_.path());
    ASSERT_TRUE(closed.registered());
    auto c = capture(oneMonitor(160, 48), 0, true);
    EXPECT_FALSE(frameWithin(*c, 5000));
    EXPECT_EQ(c->progress(), CaptureProgress::Cancelled);
}

TEST_F(PortalCapture, WaitsForASlowAnswerWithoutBlocking) {
    // The portal answers 3 s later, on this same thread: only an event loop that keeps
    // running gets the answer at all.
    PortalOnBus fake({0, desktop_, {}, 3000}, dir_.path());
    ASSERT_TRUE(fake.registered());
    auto c = capture(oneMonitor(160, 48));
    ASSERT_TRUE(c->isCreated());
    EXPECT_FALSE(c->takeFrame());
    EXPECT_EQ(c->progress(), CaptureProgress::AwaitingDesktop);
    ASSERT_TRUE(frameWithin(*c, 20000));
    EXPECT_TRUE(sameAs(*c->lastFrame(), desktop_));
}

TEST_F(PortalCapture, ListeningForTheAnswerAsksTheBusNothing) {
    // Qt looks up the owner of a service named in a subscription and waits for the bus's answer:
    // the listener subscribes without one, and the bus is asked (without waiting) only when an
    // answer comes, which the fake portal's does here.
    PortalOnBus fake({0, desktop_, {}}, dir_.path());
    ASSERT_TRUE(fake.registered());
    NameOwnerCalls calls(portal::kService);
    ASSERT_TRUE(calls.monitoring());
    const QDBusConnection bus = QDBusConnection::sessionBus();
    auto* listener = new PortalAnswerListener(bus, portal::requestPath(bus, portal::nextToken()),
                                              [](uint, const QVariantMap&) {});
    EXPECT_EQ(calls.countAfterPing(bus), 0);
    listener->abandon();
    delete listener;
    auto c = capture(oneMonitor(160, 48));
    ASSERT_TRUE(frameWithin(*c, 20000));
    EXPECT_TRUE(sameAs(*c->lastFrame(), desktop_));
}

TEST_F(PortalCapture, OnlyThePortalsOwnAnswerIsTaken) {
    // The answer is listened for from every sender: another program's Response on the request's
    // path, sent first, is not taken for the portal's.
    PortalOnBus fake({0, desktop_, {}}, dir_.path());
    ASSERT_TRUE(fake.registered());
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QString path = portal::requestPath(bus, portal::nextToken());
    std::vector<uint> codes;
    new PortalAnswerListener(bus, path,
                             [&](uint code, const QVariantMap&) { codes.push_back(code); });
    auto response = [&](uint code) {
        QDBusMessage m =
            QDBusMessage::createSignal(path, portal::kRequest, QStringLiteral("Response"));
        m << code << QVariantMap();
        return m;
    };
    {
        QDBusConnection stranger =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stranger"));
        ASSERT_TRUE(stranger.send(response(0)));
        ASSERT_TRUE(QDBusConnection(QStringLiteral("fake-portal")).send(response(2)));
        ASSERT_TRUE(runUntil(20000, [&] { return !codes.empty(); }));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
    EXPECT_EQ(codes, std::vector<uint>{2});
}

TEST_F(PortalCapture, AFileStillBeingWrittenIsReadAgain) {
    Answer late{0, desktop_};
    late.completeAfterMs = 300;
    PortalOnBus slow(late, dir_.path());
    ASSERT_TRUE(slow.registered());
    auto c = capture(oneMonitor(160, 48));
    ASSERT_TRUE(frameWithin(*c, 5000));
    EXPECT_TRUE(sameAs(*c->lastFrame(), desktop_));
    EXPECT_TRUE(goneWithin(slow.portal().written, 2000)) << "the portal's file is left behind";
}

TEST_F(PortalCapture, GivenUpAtAnyMomentNothingArrivesAndThePortalsFileGoes) {
    // Whenever the capture is given up (cancelled, or destroyed as when the main window drops
    // it),
    // the file the portal writes for the request is removed, and no picture arrives.
    enum class Moment { AfterTheCall, AtTheAnswer, WhileTheFileIsWritten };
    struct Case {
        const char* name;
        Answer answer;
        Moment moment;
        bool destroyed;
    };
    Answer onItsWay{0, desktop_, {}, 300};
    onItsWay.answersAfterClose = true;  // Close comes too late to stop it
    const Answer large{0, knownPicture(1920, 1080)};
    Answer unfinished{0, desktop_};
    unfinished.completeAfterMs = 1000;
    const Case cases[] = {
        {"cancelled before an answer on its way", onItsWay, Moment::AfterTheCall, false},
        {"destroyed before an answer on its way", onItsWay, Moment::AfterTheCall, true},
        {"cancelled as the answer is sent", large, Moment::AtTheAnswer, false},
        {"destroyed as the answer is sent", large, Moment::AtTheAnswer, true},
        {"cancelled while the file is still written", unfinished, Moment::WhileTheFileIsWritten,
         false},
        {"destroyed while the file is still written", unfinished, Moment::WhileTheFileIsWritten,
         true},
    };
    for (const Case& c : cases) {
        PortalOnBus fake(c.answer, dir_.path());
        ASSERT_TRUE(fake.registered()) << c.name;
        auto shot = std::make_unique<PortalScreenshot>(QDBusConnection::sessionBus(), false);
        bool arrived = false;
        shot->setFinished([&] { arrived = true; });
        shot->request();
        switch (c.moment) {
            case Moment::AfterTheCall:
                runUntil(5000, [&] { return fake.portal().calls > 0; });
                break;
            case Moment::AtTheAnswer:
                // The portal has written the file and sent its answer, which is on its way.
                runUntil(5000, [&] { return !fake.portal().written.isEmpty(); });
                break;
            case Moment::WhileTheFileIsWritten:
                runUntil(5000, [&] { return !fake.portal().written.isEmpty(); });
                runUntil(200, [] { return false; });  // read, found unfinished, read again
                break;
        }
        ASSERT_EQ(shot->state(), PortalScreenshot::State::Waiting) << c.name;
        if (c.destroyed) {
            shot.reset();
        } else {
            shot->cancel();
        }
        ASSERT_TRUE(runUntil(5000, [&] { return !fake.portal().written.isEmpty(); }))
            << c.name << ": the portal wrote nothing";
        EXPECT_TRUE(goneWithin(fake.portal().written, 5000))
            << c.name << ": the portal's file is left behind";
        // Past the file's completion: nothing brings it back, nothing arrives.
        runUntil(1200, [] { return false; });
        EXPECT_FALSE(QFile::exists(fake.portal().written)) << c.name;
        EXPECT_FALSE(arrived) << c.name;
        if (shot) {
            EXPECT_EQ(shot->state(), PortalScreenshot::State::Failed) << c.name;
        }
    }
}

TEST_F(PortalCapture, TheFileThePortalNamesIsReadAndRemovedOrLeftAlone) {
    // The portal names a file for our request; what is found under that name.
    const QString named = dir_.filePath(QStringLiteral("Screenshot.png"));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(desktop_.save(&buffer, "PNG"));
    }
    const QString target = dir_.filePath(QStringLiteral("target.png"));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const auto stampedAgo = [&](int seconds) {
        return [&, seconds] {
            write(named, png);
            QFile f(named);
            f.open(QIODevice::ReadWrite);
            f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                          QFileDevice::FileModificationTime);
        };
    };
    struct Case {
        const char* name;
        std::function<void()> before;  // at the request
        std::function<void()> later;   // 300 ms after the answer
        PortalScreenshot::State want;
        bool namedLeft;  // whether something is left under the name
    };
    const std::vector<Case> cases = {
        {"stamped by a file server's clock an hour behind",
         stampedAgo(3600),
         {},
         PortalScreenshot::State::Done,
         false},
        {"stamped 2 s early (FAT's coarse stamps)",
         stampedAgo(2),
         {},
         PortalScreenshot::State::Done,
         false},
        {"not there yet at the answer",
         {},
         [&] { write(named, png); },
         PortalScreenshot::State::Done,
         false},
        {"half written at the answer", [&] { write(named, png.left(png.size() / 2)); },
         [&] { write(named, png); }, PortalScreenshot::State::Done, false},
        {"never a picture (removed all the same)",
         [&] { write(named, "not a picture"); },
         {},
         PortalScreenshot::State::Failed,
         false},
        {"never there", {}, {}, PortalScreenshot::State::Failed, false},
        {"a symbolic link (neither it nor its target touched)",
         [&] {
             write(target, png);
             QFile::link(target, named);
         },
         {},
         PortalScreenshot::State::Failed,
         true},
        {"a FIFO (not waited on, not removed)",
         [&] { ASSERT_EQ(mkfifo(QFile::encodeName(named).constData(), 0600), 0); },
         {},
         PortalScreenshot::State::Failed,
         true},
    };
    for (const Case& c : cases) {
        QFile::remove(named);
        QFile::remove(target);
        Answer answer{0, {}, named};
        PortalOnBus fake(answer, dir_.path());
        ASSERT_TRUE(fake.registered()) << c.name;
        if (c.before) c.before();
        PortalScreenshot shot(QDBusConnection::sessionBus(), false);
        bool finished = false;
        shot.setFinished([&] { finished = true; });
        shot.request();
        if (c.later) QTimer::singleShot(300, c.later);
        EXPECT_TRUE(runUntil(15000, [&] { return finished; })) << c.name;
        EXPECT_EQ(shot.state(), c.want) << c.name;
        if (c.want == PortalScreenshot::State::Done) {
            EXPECT_EQ(shot.picture().convertToFormat(QImage::Format_RGB32), desktop_) << c.name;
        }
        if (c.namedLeft) {
            EXPECT_TRUE(QFileInfo(named).exists() || QFileInfo(named).isSymLink()) << c.name;
        } else {
            // Removed once the picture is handed over, a moment after the answer.
            EXPECT_TRUE(goneWithin(named, 2000)) << c.name;
        }
        if (c.namedLeft && QFileInfo(named).isSymLink()) {
            EXPECT_TRUE(QFile::exists(target)) << c.name << ": the link's target was removed";
        }
    }
}

TEST_F(PortalCapture, AFailureTheDesktopAnswersIsAskedOnceMore) {
    PortalOnBus fake({0, desktop_, {}, 0, 1}, dir_.path());
    ASSERT_TRUE(fake.registered());
    auto c = capture(oneMonitor(160, 48));
    ASSERT_TRUE(frameWithin(*c, 5000));
    EXPECT_TRUE(sameAs(*c->lastFrame(), desktop_));
    EXPECT_EQ(fake.portal().calls, 2);
}

TEST_F(PortalCapture, RefusalsAreFinalAndFailuresAskedOnceMore) {
    const QString old = dir_.filePath(QStringLiteral("old.png"));
    ASSERT_TRUE(desktop_.save(old));
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(hourAgo, QFileDevice::FileModificationTime));
    }
    struct Case {
        const char* name;
        Answer answer;
        QString stored;  // the permission store's entry, if there is one
        CaptureProgress want;
    };
    const Case cases[] = {
        {"the user said no (the portal keeps the answer)",
         {1, {}},
         QStringLiteral("no"),
         CaptureProgress::Refused},
        {"1 without a stored no (KDE's failed screenshot)", {1, {}}, {}, CaptureProgress::Failed},
        {"refused by the stored answer", {2, {}}, QStringLiteral("no"), CaptureProgress::Refused},
        {"the portal failed", {2, {}}, QStringLiteral("yes"), CaptureProgress::Failed},
        {"failed, no permission store", {2, {}}, {}, CaptureProgress::Failed},
        {"not a picture file",
         {0, {}, dir_.filePath(QStringLiteral("gone.png"))},
         {},
         CaptureProgress::Failed},
    };
    for (const Case& c : cases) {
        PortalOnBus fake(c.answer, dir_.path(), c.stored);
        ASSERT_TRUE(fake.registered()) << c.name;
        auto capture_ = capture(oneMonitor(160, 48));
        ASSERT_TRUE(capture_->isCreated()) << c.name;
        EXPECT_FALSE(frameWithin(*capture_, 15000)) << c.name;
        EXPECT_EQ(capture_->progress(), c.want) << c.name;
        // Asking again sends nothing more.
        EXPECT_FALSE(capture_->takeFrame()) << c.name;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(fake.portal().calls, c.want == CaptureProgress::Refused ? 1 : 2) << c.name;
    }
    EXPECT_TRUE(QFile::exists(old)) << "a file the portal did not make for us was removed";
}

TEST_F(PortalCapture, ALateAnswerIsDroppedAndTheRequestClosed) {
    PortalOnBus fake({0, desktop_, {}, 300}, dir_.path());
    ASSERT_TRUE(fake.registered());
    {
        auto c = capture(oneMonitor(160, 48));
        EXPECT_FALSE(c->takeFrame());
        // Let the call be answered, then give up before the Response.
        QElapsedTimer clock;
        clock.start();
        while (fake.portal().calls == 0 && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QElapsedTimer clock;
    clock.start();
    while (fake.portal().request_.closed == 0 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(fake.portal().request_.closed, 1);
    // Past the moment the portal would have answered: it was told to stop in time.
    runUntil(600, [] { return false; });
    EXPECT_TRUE(fake.portal().written.isEmpty()) << "the portal was not told to stop";
}

TEST_F(PortalCapture, WithoutAPortalTheRequestFails) {
    auto c = capture(oneMonitor(160, 48));
    ASSERT_TRUE(c->isCreated());  // nothing is asked of the bus until the capture
    EXPECT_FALSE(frameWithin(*c, 30000));
    EXPECT_EQ(c->progress(), CaptureProgress::Failed);
}

TEST(PortalFile, OnlyARegularFileOfOursIsReadOrRemoved) {
    // The portal's answer names the file; its time stamp is not looked at (a file server's
    // clock, FAT's 2 s stamps). What a name may lead to instead of the portal's file:
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray content("picture bytes");
    auto write = [&](const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    };
    const QString old = write(QStringLiteral("old.png"));
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                      QFileDevice::FileModificationTime);
    }
    const QString target = write(QStringLiteral("target.png"));
    const QString link = dir.filePath(QStringLiteral("link.png"));
    QFile::link(target, link);
    const QString linked = write(QStringLiteral("linked.png"));
    const QString secondName = dir.filePath(QStringLiteral("second-name.png"));
    ASSERT_EQ(
        ::link(QFile::encodeName(linked).constData(), QFile::encodeName(secondName).constData()),
        0);
    const QString folder = dir.filePath(QStringLiteral("folder.png"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.png"));
    const QString fifo = dir.filePath(QStringLiteral("fifo.png"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString fresh = write(QStringLiteral("fresh.png"));
    using Outcome = PortalFileRead::Outcome;
    struct Case {
        const char* name;
        QString path;
        Outcome want;
    };
    const Case cases[] = {
        {"stamped an hour ago", old, Outcome::Read},
        {"a symbolic link", link, Outcome::Refused},
        {"a file with a second name (only the portal's name goes)", linked, Outcome::Read},
        {"a folder", folder, Outcome::Refused},
        {"a FIFO (not opened: nothing writes to it)", fifo, Outcome::Refused},
        {"no such file (yet)", dir.filePath(QStringLiteral("none.png")), Outcome::Missing},
        {"the portal's new file", fresh, Outcome::Read},
    };
    for (const Case& c : cases) {
        const PortalFileRead read = readPortalFile(c.path);
        EXPECT_EQ(read.outcome, c.want) << c.name;
        if (read.outcome == Outcome::Read) {
            EXPECT_EQ(read.file.bytes, content) << c.name;
            removePortalFile(c.path, read.file);
        } else {
            EXPECT_FALSE(removePortalFile(c.path)) << c.name;
        }
        EXPECT_EQ(QFileInfo(c.path).exists() || QFileInfo(c.path).isSymLink(),
                  c.want == Outcome::Refused)
            << c.name;
    }
    EXPECT_TRUE(QFile::exists(target)) << "the link's target was removed";
    EXPECT_TRUE(QFile::exists(secondName)) << "the file's other name was removed";
    // Removed by name only while the name still leads to the file that was read.
    const QString replaced = write(QStringLiteral("replaced.png"));
    const PortalFileRead read = readPortalFile(replaced);
    ASSERT_EQ(read.outcome, Outcome::Read);
    // Another file put in its place (made while the first still exists: not its inode).
    const QString other = write(QStringLiteral("other.png"));
    ASSERT_EQ(
        ::rename(QFile::encodeName(other).constData(), QFile::encodeName(replaced).constData()), 0);
    removePortalFile(replaced, read.file);
    EXPECT_TRUE(QFile::exists(replaced)) << "a file put in its place was removed";
}

TEST(PortalCrop, APartIsBroughtToTheMonitorsSizeUnlessSmallerAsAWhole) {
    struct Case {
        const char* name;
        int width, height;
        bool scaled;
    };
    // A 2880 x 1800 monitor.
    const Case cases[] = {
        {"its own size", 2880, 1800, false},
        {"drawn at twice its scale", 5760, 3600, true},
        {"a pixel taller (175 %)", 2880, 1801, true},
        {"a pixel wider", 2881, 1800, true},
        {"a pixel wider, a pixel lower", 2881, 1799, true},
        {"a pixel narrower", 2879, 1800, true},
        {"half its size (GNOME's physical layout through Qt 6.4)", 1440, 900, false},
        {"larger across, much lower", 3000, 1000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(portalPartToDeviceSize(c.width, c.height, 2880, 1800), c.scaled) << c.name;
}

TEST(PortalCrop, Cases) {
    // Monitors as the toolkit gives them: logical rectangle, device size.
    const PortalMonitor one{{0, 0, 1920, 1080}, 1920, 1080};
    const PortalMonitor left1{{0, 0, 1920, 1080}, 1920, 1080};
    const PortalMonitor right1{{1920, 0, 1280, 1024}, 1280, 1024};
    // A laptop at scale 2 (2880 x 1800) with a monitor at scale 1 on its right, in logical
    // layout (GNOME with fractional scaling, KDE) and in GNOME's physical layout.
    const PortalMonitor laptop{{0, 0, 1440, 900}, 2880, 1800};
    const PortalMonitor outerLogical{{1440, 0, 1920, 1080}, 1920, 1080};
    const PortalMonitor outerPhysical{{2880, 0, 1920, 1080}, 1920, 1080};
    // Two 4K monitors at scale 2 side by side, in both layouts.
    const PortalMonitor k4a{{0, 0, 1920, 1080}, 3840, 2160};
    const PortalMonitor k4bLogical{{1920, 0, 1920, 1080}, 3840, 2160};
    const PortalMonitor k4bPhysical{{3840, 0, 1920, 1080}, 3840, 2160};
    const PortalMonitor leftOfOrigin{{-1920, 0, 1920, 1080}, 1920, 1080};
    // GNOME 43's physical layout as Qt 6.4 describes it: a 1920 x 1080 monitor at scale 2 gets
    // its pixel size as logical size, beside a monitor at scale 1.
    const PortalMonitor gnomeAt2{{0, 0, 1920, 1080}, 3840, 2160};
    const PortalMonitor gnomeAt1{{1920, 0, 1920, 1080}, 1920, 1080};
    // At 150 %: 2560 x 1440 is 1707 x 960 logical pixels.
    const PortalMonitor frac{{0, 0, 1707, 960}, 2560, 1440};
    struct Case {
        const char* name;
        int width, height;
        std::vector<PortalMonitor> monitors;
        PortalMonitor chosen;
        std::optional<DesktopRect> want;
    };
    const std::vector<Case> cases = {
        {"one monitor", 1920, 1080, {one}, one, DesktopRect{0, 0, 1920, 1080}},
        {"right of two", 3200, 1080, {left1, right1}, right1, DesktopRect{1920, 0, 1280, 1024}},
        {"left of two", 3200, 1080, {left1, right1}, left1, DesktopRect{0, 0, 1920, 1080}},
        {"4K at 2, logical layout",
         7680,
         2160,
         {k4a, k4bLogical},
         k4bLogical,
         DesktopRect{3840, 0, 3840, 2160}},
        {"4K at 2, physical layout",
         7680,
         2160,
         {k4a, k4bPhysical},
         k4bPhysical,
         DesktopRect{3840, 0, 3840, 2160}},
        {"mixed, logical layout: the laptop",
         6720,
         2160,
         {laptop, outerLogical},
         laptop,
         DesktopRect{0, 0, 2880, 1800}},
        {"mixed, logical layout: the monitor drawn at 2",
         6720,
         2160,
         {laptop, outerLogical},
         outerLogical,
         DesktopRect{2880, 0, 3840, 2160}},
        {"mixed, physical layout: the laptop",
         4800,
         1800,
         {laptop, outerPhysical},
         laptop,
         DesktopRect{0, 0, 2880, 1800}},
        {"mixed, physical layout: the monitor",
         4800,
         1800,
         {laptop, outerPhysical},
         outerPhysical,
         DesktopRect{2880, 0, 1920, 1080}},
        {"GNOME, as Qt describes it: the monitor at 2",
         3840,
         1080,
         {gnomeAt2, gnomeAt1},
         gnomeAt2,
         DesktopRect{0, 0, 1920, 1080}},
        {"GNOME, as Qt describes it: the monitor at 1",
         3840,
         1080,
         {gnomeAt2, gnomeAt1},
         gnomeAt1,
         DesktopRect{1920, 0, 1920, 1080}},
        {"monitor left of the origin",
         3840,
         1080,
         {leftOfOrigin, one},
         one,
         DesktopRect{1920, 0, 1920, 1080}},
        {"150 %, one monitor", 2560, 1440, {frac}, frac, DesktopRect{0, 0, 2560, 1440}},
        {"picture too small", 1000, 1080, {left1, right1}, right1, std::nullopt},
        {"empty picture", 0, 0, {one}, one, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(portalCrop(c.width, c.height, c.monitors, c.chosen), c.want) << c.name;
    }
}

}  // namespace
}  // namespace tessarin
