// KWin's screenshot interface (org.kde.KWin.ScreenShot2) in front of the desktop portal, against
// a fake KWin on the tests' private session bus: the output's own picture through the pipe,
// read as it comes; every way KWin can say no, or answer wrongly, ends at the portal.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

#include "capture/kwin/kwin_screenshot.h"
#include "capture/portal/portal_graphics_api.h"
#include "fake_portal.h"
#include "session_bus.h"

namespace tessarin {
namespace {

// How the fake KWin answers CaptureScreen.
struct KWinAnswer {
    QString error;          // an error reply instead of the picture
    QVariantMap results;    // the reply; empty: made from `picture`
    QImage picture;         // written into the pipe in its own format and row length
    qsizetype bytes = -1;   // how many of its bytes are written (-1: all)
    bool holdHalf = false;  // half the bytes, then the rest only once released
};

// KWin's ScreenShot2 as KWin 5.27 answers: the reply first, then the pixels from a thread of
// its own into the caller's pipe.
class FakeKWin : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWin.ScreenShot2")
  public:
    // Replies and error replies go out by hand on this connection, because every call is answered
    // with a delayed reply.
    explicit FakeKWin(QDBusConnection bus) : bus_(std::move(bus)) {}
    // Release is set before the joins, so a writer held at half its bytes finishes instead of
    // waiting forever; every writer thread is joined before the members are destroyed.
    ~FakeKWin() override {
        release = true;
        for (std::thread& t : writers_) t.join();
    }
    // One answer per output name, replacing any earlier one; a name without an answer gets the
    // invalid-screen error.
    void setAnswer(const QString& output, KWinAnswer answer) { answers_[output] = answer; }
    void clearAnswers() { answers_.clear(); }

  public Q_SLOTS:
    // The call is marked for a delayed reply, so the map this slot returns is never sent. Each
    // path sends its own error or reply first, and pixels follow only after a successful reply.
    QVariantMap CaptureScreen(const QString& name, const QVariantMap& options,
                              const QDBusUnixFileDescriptor& pipe, const QDBusMessage& call) {
        ++calls;
        call.setDelayedReply(true);
        // Kept from the last call only; an absent option reads as false.
        nativeResolution = options.value(QStringLiteral("native-resolution")).toBool();
        if (!answers_.contains(name)) {
            bus_.send(call.createErrorReply(
                QStringLiteral("org.kde.KWin.ScreenShot2.Error.InvalidScreen"),
                QStringLiteral("Invalid screen requested")));
            return {};
        }
        const KWinAnswer answer = answers_.value(name);
        if (!answer.error.isEmpty()) {
            bus_.send(call.createErrorReply(answer.error, QStringLiteral("no")));
            return {};
        }
        QVariantMap results = answer.results;
        // An empty `results` is built from the picture: its QImage format number, its size, and
        // its bytesPerLine as the stride. Padded rows from withFormat are therefore announced and
        // sent as they are.
        if (results.isEmpty()) {
            results = {{QStringLiteral("type"), QStringLiteral("raw")},
                       {QStringLiteral("format"), quint32(answer.picture.format())},
                       {QStringLiteral("width"), quint32(answer.picture.width())},
                       {QStringLiteral("height"), quint32(answer.picture.height())},
                       {QStringLiteral("stride"), quint32(answer.picture.bytesPerLine())},
                       {QStringLiteral("scale"), 1.0},
                       {QStringLiteral("screen"), name}};
        }
        bus_.send(call.createReply(QVariant(results)));
        const QByteArray all(reinterpret_cast<const char*>(answer.picture.constBits()),
                             answer.picture.sizeInBytes());
        // A short count writes only that prefix, e.g. 1000 of an 80 x 48 RGB32 picture's 15360
        // bytes, and then the pipe is closed.
        const QByteArray bytes = answer.bytes < 0 ? all : all.left(answer.bytes);
        // The writer thread gets a duplicate descriptor of its own, which it closes when done, so
        // it does not rely on the pipe argument outliving this call.
        const int fd = ::dup(pipe.fileDescriptor());
        writers_.emplace_back([this, fd, bytes, hold = answer.holdHalf] {
            qsizetype at = 0;
            const auto write = [&](qsizetype upTo) {
                while (at < upTo) {
                    const ssize_t n = ::write(fd, bytes.constData() + at, size_t(upTo - at));
                    // A failed or zero write stops this part. With SIGPIPE ignored in the fixture,
                    // a reader that has closed its end makes write fail here instead of ending the
                    // process.
                    if (n <= 0) return;
                    at += n;
                }
            };
            // With holdHalf, half the bytes go first and the thread polls `release` every 5 ms.
            // The second call then resumes from `at`.
            write(hold ? bytes.size() / 2 : bytes.size());
            while (hold && !release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            write(bytes.size());
            ::close(fd);
        });
        return {};
    }

  public:
    int calls = 0;
    bool nativeResolution = false;
    // Atomic because the test thread and the destructor set it while writer threads poll it.
    std::atomic<bool> release{false};

  private:
    QDBusConnection bus_;
    QMap<QString, KWinAnswer> answers_;
    std::vector<std::thread> writers_;
};

// Puts the fake KWin on a connection named "fake-kwin", apart from the capture's session-bus
// connection, and owns the name org.kde.KWin.ScreenShot2.
class KWinOnBus {
  public:
    KWinOnBus()
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("fake-kwin"))),
          kwin_(bus_) {
        bus_.registerObject(QStringLiteral("/org/kde/KWin/ScreenShot2"), &kwin_,
                            QDBusConnection::ExportAllSlots);
        registered_ = bus_.registerService(QStringLiteral("org.kde.KWin.ScreenShot2"));
    }
    ~KWinOnBus() {
        bus_.unregisterService(QStringLiteral("org.kde.KWin.ScreenShot2"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-kwin"));
    }
    bool registered() const { return registered_; }
    FakeKWin& kwin() { return kwin_; }
    // Only the service name comes and goes; the object stays exported, so a caller looking for the
    // name sees no KWin while it is unregistered.
    void setPresent(bool present) {
        const QString name = QStringLiteral("org.kde.KWin.ScreenShot2");
        present ? bus_.registerService(name) : bus_.unregisterService(name);
    }

  private:
    QDBusConnection bus_;
    FakeKWin kwin_;
    bool registered_ = false;
};

// A laptop at scale 2 on the left of a monitor at scale 1, as Qt describes them under KWin.
const std::vector<PortalMonitor> kMonitors = {{{0, 0, 40, 24}, 80, 48, "eDP-1"},
                                              {{40, 0, 80, 48}, 80, 48, "DP-1"}};

// Returns the picture converted to `format`. With extraRowBytes, each row is that many bytes
// longer than the converted image's, and the padding is left zero.
QImage withFormat(const QImage& picture, QImage::Format format, int extraRowBytes = 0) {
    const QImage converted = picture.convertToFormat(format);
    if (extraRowBytes == 0) return converted;
    // Longer rows than the pixels need, as a GPU read-back may give.
    const qsizetype rowBytes = converted.bytesPerLine() + extraRowBytes;
    // The buffer is value-initialized to zeros and owned by the returned QImage, whose cleanup
    // function frees it with delete[].
    auto* memory = new uchar[std::size_t(rowBytes) * std::size_t(converted.height())]();
    QImage longer(
        memory, converted.width(), converted.height(), rowBytes, format,
        [](void* p) { delete[] static_cast<uchar*>(p); }, memory);
    for (int y = 0; y < converted.height(); ++y)
        std::memcpy(longer.scanLine(y), converted.constScanLine(y), converted.bytesPerLine());
    return longer;
}

class KWinCapture : public ::testing::Test {
  protected:
    // app() creates the shared QCoreApplication and registers the D-Bus map type before any bus is
    // used.
    void SetUp() override {
        app();
        TESSARIN_NEED_SESSION_BUS();
        // The fake's writer may write into a pipe that the capture has given up, as KWin's
        // does (KWin ignores the signal too).
        std::signal(SIGPIPE, SIG_IGN);
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(kwin_.registered());
    }
    // Builds a portal-backed capture of monitor `index`, which must lie inside `monitors`. The
    // rectangle is the monitor's logical top-left with its device size, e.g. {40, 0, 80, 48} for
    // DP-1.
    std::unique_ptr<DesktopDuplication> capture(
        int index, bool interactive = false,
        const std::vector<PortalMonitor>& monitors = kMonitors) {
        const PortalMonitor& m = monitors[std::size_t(index)];
        return std::make_unique<DesktopDuplication>(
            makePortalGraphicsApi(QDBusConnection::sessionBus(), monitors, interactive), index,
            DesktopRect{m.logical.left, m.logical.top, m.deviceWidth, m.deviceHeight});
    }
    QTemporaryDir dir_;
    KWinOnBus kwin_;
};

// In every pixel format, each output's picture answered by KWin must come back identical. The
// portal, whose picture is a mirrored 120 x 48 desktop, must never be called.
TEST_F(KWinCapture, TheOutputsOwnPictureInEveryPixelFormatAndNoPortal) {
    // The portal would give a different picture: only KWin's may show up.
    PortalOnBus portal({0, knownPicture(120, 48).mirrored()}, dir_.path());
    ASSERT_TRUE(portal.registered());
    const QImage laptop = knownPicture(80, 48);
    // Mirrored left to right, so the two outputs' pictures differ and a mix-up shows.
    const QImage outer = knownPicture(80, 48).mirrored(true, false);
    struct Case {
        const char* name;
        QImage::Format format;
        int extraRowBytes;
    };
    const Case cases[] = {
        {"32-bit, KWin's software renderer", QImage::Format_RGB32, 0},
        {"premultiplied, KWin's OpenGL read-back, longer rows", QImage::Format_ARGB32_Premultiplied,
         64},
        {"R, G, B, A bytes", QImage::Format_RGBA8888, 0},
        {"24-bit rows", QImage::Format_RGB888, 4},
    };
    for (const Case& c : cases) {
        kwin_.kwin().setAnswer(QStringLiteral("eDP-1"),
                               {{}, {}, withFormat(laptop, c.format, c.extraRowBytes)});
        kwin_.kwin().setAnswer(QStringLiteral("DP-1"),
                               {{}, {}, withFormat(outer, c.format, c.extraRowBytes)});
        for (int index : {0, 1}) {
            auto cap = capture(index);
            ASSERT_TRUE(frameWithin(*cap, 5000)) << c.name << ", monitor " << index;
            // Opaque too: sameAs compares the fourth byte of every pixel.
            EXPECT_TRUE(sameAs(*cap->lastFrame(), index == 0 ? laptop : outer))
                << c.name << ", monitor " << index;
        }
    }
    EXPECT_TRUE(kwin_.kwin().nativeResolution) << "the output's device pixels were not asked for";
    EXPECT_EQ(portal.portal().calls, 0);
}

// Every case makes KWin useless for DP-1 and expects the portal's whole-desktop picture cut at
// DP-1's place, with exactly one portal call.
TEST_F(KWinCapture, EveryNoOrWrongAnswerOfKWinGoesToThePortal) {
    // Two monitors at scale 1, so that the portal's picture of both is their pixels.
    const std::vector<PortalMonitor> monitors = {{{0, 0, 80, 48}, 80, 48, "eDP-1"},
                                                 {{80, 0, 80, 48}, 80, 48, "DP-1"}};
    const QImage desktop = knownPicture(160, 48);
    const QImage outer = knownPicture(80, 48);
    // Builds a raw reply whose announced size, stride and format need not match the bytes actually
    // written into the pipe.
    const auto claim = [&](quint32 width, quint32 height, quint32 stride, quint32 format) {
        return QVariantMap{{QStringLiteral("type"), QStringLiteral("raw")},
                           {QStringLiteral("width"), width},
                           {QStringLiteral("height"), height},
                           {QStringLiteral("stride"), stride},
                           {QStringLiteral("format"), format}};
    };
    struct Case {
        const char* name;
        KWinAnswer answer;
        bool noOutput = false;
        bool noKWin = false;
    };
    const Case cases[] = {
        {"KWin does not authorise this copy",
         {QStringLiteral("org.kde.KWin.ScreenShot2.Error.NoAuthorized")}},
        {"KWin cancelled the screenshot",
         {QStringLiteral("org.kde.KWin.ScreenShot2.Error.Cancelled")}},
        {"no such output", {}, true},
        {"no KWin on the bus (GNOME)", {}, false, true},
        {"an answer without a picture (KWin could not find the caller)",
         {{}, {{QStringLiteral("screen"), QStringLiteral("DP-1")}}, outer}},
        {"fewer bytes than announced, then the end", {{}, {}, outer, 1000}},
        {"a picture larger than any monitor", {{}, claim(1u << 20, 1u << 20, 1u << 22, 4), outer}},
        {"rows shorter than their pixels", {{}, claim(80, 48, 100, 4), outer}},
        {"an unknown pixel format", {{}, claim(80, 48, 320, 999), outer}},
        {"not a raw picture",
         {{},
          {{QStringLiteral("type"), QStringLiteral("png")}, {QStringLiteral("width"), 80u}},
          outer}},
    };
    for (const Case& c : cases) {
        // A new portal per case, so its call count starts at zero.
        PortalOnBus portal({0, desktop}, dir_.path());
        ASSERT_TRUE(portal.registered()) << c.name;
        kwin_.kwin().clearAnswers();
        if (!c.noOutput) kwin_.kwin().setAnswer(QStringLiteral("DP-1"), c.answer);
        // The no-KWin case drops the service name; every other case registers it again.
        kwin_.setPresent(!c.noKWin);
        auto cap = capture(1, false, monitors);
        ASSERT_TRUE(frameWithin(*cap, 15000)) << c.name;
        // The portal's desktop is 160 x 48 at scale 1, so DP-1 is its right half, starting at x
        // 80.
        EXPECT_TRUE(sameAs(*cap->lastFrame(), desktop.copy(80, 0, 80, 48))) << c.name;
        EXPECT_EQ(portal.portal().calls, 1) << c.name;
    }
    kwin_.setPresent(true);
}

TEST_F(KWinCapture, ThePipeIsReadAsItComesWithoutBlocking) {
    const QImage outer = knownPicture(80, 48);
    KWinAnswer answer{{}, {}, outer};
    answer.holdHalf = true;
    kwin_.kwin().setAnswer(QStringLiteral("DP-1"), answer);
    auto cap = capture(1);
    // Half the picture is in the pipe and the rest waits: the capture waits without blocking,
    // or this loop would never run again.
    EXPECT_FALSE(frameWithin(*cap, 500));
    // The capture is still waiting on the desktop rather than failed, and KWin was asked once, so
    // waiting did not start a new call.
    EXPECT_EQ(cap->progress(), CaptureProgress::AwaitingDesktop);
    EXPECT_EQ(kwin_.kwin().calls, 1);
    // The writer now sends the second half, and the next takeFrame after the notification
    // completes the same picture.
    kwin_.kwin().release = true;
    ASSERT_TRUE(frameWithin(*cap, 5000));
    EXPECT_TRUE(sameAs(*cap->lastFrame(), outer));
}

// An interactive capture and a monitor with an empty name both go straight to the portal: two
// portal calls and none to KWin, although KWin holds an answer for eDP-1.
TEST_F(KWinCapture, NeitherTheDesktopsOwnDialogNorAnUnnamedMonitorAsksKWin) {
    PortalOnBus portal({0, knownPicture(80, 48)}, dir_.path());
    ASSERT_TRUE(portal.registered());
    kwin_.kwin().setAnswer(QStringLiteral("eDP-1"), {{}, {}, knownPicture(80, 48).mirrored()});
    auto interactive = capture(0, true);
    ASSERT_TRUE(frameWithin(*interactive, 5000));
    // A single monitor with no output name, so there is no output to ask KWin for.
    auto unnamed = std::make_unique<DesktopDuplication>(
        makePortalGraphicsApi(QDBusConnection::sessionBus(), {{{0, 0, 80, 48}, 80, 48, ""}}), 0,
        DesktopRect{0, 0, 80, 48});
    ASSERT_TRUE(frameWithin(*unnamed, 5000));
    EXPECT_EQ(kwin_.kwin().calls, 0);
    EXPECT_EQ(portal.portal().calls, 2);
}

}  // namespace
}  // namespace tessarin

#include "kwin_capture_test.moc"
