// The desktop portal back-end against a fake portal on a private session bus (the test runs
// under dbus-run-session); tests/e2e/desktop_capture_e2e.sh runs it against GNOME's and KDE's.
#include <gtest/gtest.h>

#include <unistd.h>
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
#include <vector>

#include "capture/desktop_duplication.h"
#include "capture/portal/portal_crop.h"
#include "capture/portal/portal_file.h"
#include "capture/portal/portal_graphics_api.h"
#include "fake_portal.h"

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

std::vector<PortalMonitor> oneMonitor(int w, int h) {
    return {{{0, 0, w, h}, w, h}};
}

class PortalCapture : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (run under dbus-run-session)";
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

TEST_F(PortalCapture, GivenUpWhilePictureIsDecodedNothingArrivesAndTheFileGoes) {
    // A whole desktop's PNG, whose decoding takes a while in its thread.
    const QImage large = knownPicture(1920, 1080);
    PortalOnBus fake({0, large}, dir_.path());
    ASSERT_TRUE(fake.registered());
    {
        auto c = capture(oneMonitor(1920, 1080));
        EXPECT_FALSE(c->takeFrame());
        QElapsedTimer clock;
        clock.start();
        while (fake.portal().written.isEmpty() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The answer reaches this thread (through Qt's D-Bus thread) and is taken in, the
        // decoding starts; then the capture is given up.
        QThread::msleep(50);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(goneWithin(fake.portal().written, 3000)) << "the portal's file is left behind";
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
        {"a file older than the request", {0, {}, old}, {}, CaptureProgress::Failed},
    };
    for (const Case& c : cases) {
        PortalOnBus fake(c.answer, dir_.path(), c.stored);
        ASSERT_TRUE(fake.registered()) << c.name;
        auto capture_ = capture(oneMonitor(160, 48));
        ASSERT_TRUE(capture_->isCreated()) << c.name;
        EXPECT_FALSE(frameWithin(*capture_, 5000)) << c.name;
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
    EXPECT_TRUE(fake.portal().written.isEmpty()) << "the portal was not told to stop";
}

TEST_F(PortalCapture, WithoutAPortalTheRequestFails) {
    auto c = capture(oneMonitor(160, 48));
    ASSERT_TRUE(c->isCreated());  // nothing is asked of the bus until the capture
    EXPECT_FALSE(frameWithin(*c, 30000));
    EXPECT_EQ(c->progress(), CaptureProgress::Failed);
}

TEST(PortalFile, OnlyTheFileMadeForTheRequestIsTakenAndRemoved) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray content("picture bytes");
    auto write = [&](const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    };
    const QString before = write(QStringLiteral("before.png"));
    const timespec requestedAt = portalRequestTime();
    const QString target = write(QStringLiteral("target.png"));
    QFile::link(target, dir.filePath(QStringLiteral("link.png")));
    const QString linked = write(QStringLiteral("linked.png"));
    ASSERT_EQ(
        ::link(QFile::encodeName(linked).constData(),
               QFile::encodeName(dir.filePath(QStringLiteral("second-name.png"))).constData()),
        0);
    QDir(dir.path()).mkdir(QStringLiteral("folder.png"));
    const QString fresh = write(QStringLiteral("fresh.png"));
    {
        QFile f(before);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    }
    struct Case {
        const char* name;
        QString path;
        bool taken;
    };
    const Case cases[] = {
        {"written before the request", before, false},
        {"a symbolic link", dir.filePath(QStringLiteral("link.png")), false},
        {"a file with a second name", linked, false},
        {"a folder", dir.filePath(QStringLiteral("folder.png")), false},
        {"no such file", dir.filePath(QStringLiteral("none.png")), false},
        {"the portal's new file", fresh, true},
    };
    for (const Case& c : cases) {
        const std::optional<QByteArray> bytes = takePortalFile(c.path, requestedAt);
        EXPECT_EQ(bytes.has_value(), c.taken) << c.name;
        if (c.taken) {
            EXPECT_EQ(*bytes, content) << c.name;
        }
        EXPECT_EQ(QFileInfo(c.path).exists() || QFileInfo(c.path).isSymLink(),
                  !c.taken && c.path != dir.filePath(QStringLiteral("none.png")))
            << c.name;
    }
    EXPECT_TRUE(QFile::exists(target)) << "the link's target was removed";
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
