// The desktop portal back-end against a fake portal on a private session bus (the test runs
// under dbus-run-session): GNOME's and KDE's own portals cannot run on these machines.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <cstring>
#include <vector>

#include "capture/desktop_duplication.h"
#include "capture/portal/portal_crop.h"
#include "capture/portal/portal_graphics_api.h"

namespace tessarin {
namespace {

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "portal_capture_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

// Every pixel differs from its neighbours.
QImage knownPicture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 7 & 255, y * 5 & 255, (x ^ y) * 11 & 255));
    }
    return img;
}

// What the fake portal answers.
struct Answer {
    uint code = 0;
    QString uri;
};

// org.freedesktop.portal.Screenshot as xdg-desktop-portal offers it: the call returns the
// request object's path at once, the picture's name comes later in its Response signal.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
  public:
    FakePortal(QDBusConnection bus, Answer answer) : bus_(std::move(bus)), answer_(answer) {}

  public Q_SLOTS:
    QDBusObjectPath Screenshot(const QString&, const QVariantMap& options,
                               const QDBusMessage& call) {
        ++calls;
        interactive = options.value(QStringLiteral("interactive"), true).toBool();
        QString sender = call.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        QMetaObject::invokeMethod(
            this,
            [this, path] {
                QDBusMessage response = QDBusMessage::createSignal(
                    path, QStringLiteral("org.freedesktop.portal.Request"),
                    QStringLiteral("Response"));
                QVariantMap results;
                results.insert(QStringLiteral("uri"), answer_.uri);
                response << answer_.code << results;
                bus_.send(response);
            },
            Qt::QueuedConnection);
        return QDBusObjectPath(path);
    }

  public:
    std::atomic<int> calls{0};
    std::atomic<bool> interactive{true};

  private:
    QDBusConnection bus_;
    Answer answer_;
};

// The fake portal on a connection of its own, served by a thread of its own: the back-end's
// call blocks the test's thread until the portal answers.
class PortalOnBus {
  public:
    explicit PortalOnBus(Answer answer)
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("fake-portal"))) {
        thread_.start();
        portal_ = new FakePortal(bus_, answer);
        portal_->moveToThread(&thread_);
        bus_.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal_,
                            QDBusConnection::ExportAllSlots);
        registered_ = bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    ~PortalOnBus() {
        bus_.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        bus_.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        thread_.quit();
        thread_.wait();
        delete portal_;
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }
    bool registered() const { return registered_; }
    FakePortal& portal() { return *portal_; }

  private:
    QDBusConnection bus_;
    QThread thread_;
    FakePortal* portal_;
    bool registered_ = false;
};

// Asks for frames, letting the event loop deliver the portal's answer (the fake answers at
// once; a refusal is given half a second to turn wrongly into a frame).
bool frameWithin(TFMXDesktopDuplication& capture, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (capture.FrameGet()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return false;
}

bool sameAs(const Bitmap& bitmap, const QImage& want) {
    if (bitmap.width() != want.width() || bitmap.height() != want.height()) return false;
    for (int y = 0; y < want.height(); ++y) {
        if (std::memcmp(bitmap.constBits() + std::size_t(y) * bitmap.pitch(), want.constScanLine(y),
                        std::size_t(want.width()) * 4) != 0)
            return false;
    }
    return true;
}

class PortalCapture : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (run under dbus-run-session)";
        ASSERT_TRUE(dir_.isValid());
        desktop_ = knownPicture(160, 48);
        file_ = dir_.filePath(QStringLiteral("Screenshot.png"));
        ASSERT_TRUE(desktop_.save(file_));
    }
    QTemporaryDir dir_;
    QImage desktop_;
    QString file_;
};

TEST_F(PortalCapture, TheChosenMonitorsPartOfThePortalsPicture) {
    PortalOnBus fake({0, QUrl::fromLocalFile(file_).toString()});
    ASSERT_TRUE(fake.registered());
    const std::vector<DesktopRect> monitors = {{0, 0, 64, 48}, {64, 0, 96, 48}};
    struct Case {
        int index;
        DesktopRect rect;
        QRect part;
    };
    for (const Case& c :
         {Case{0, monitors[0], {0, 0, 64, 48}}, Case{1, monitors[1], {64, 0, 96, 48}}}) {
        TFMXDesktopDuplication capture(
            makePortalGraphicsApi(QDBusConnection::sessionBus(), monitors), c.index, c.rect);
        ASSERT_TRUE(capture.isCreated()) << c.index;
        ASSERT_TRUE(frameWithin(capture, 2000)) << c.index;
        EXPECT_TRUE(sameAs(*capture.Bitmap(), desktop_.copy(c.part))) << c.index;
    }
    EXPECT_FALSE(fake.portal().interactive) << "the portal must not open its own dialog";
}

TEST_F(PortalCapture, NoPictureIsNeverAFrame) {
    const std::vector<DesktopRect> monitors = {{0, 0, 160, 48}};
    struct Case {
        const char* name;
        Answer answer;
    };
    const Case cases[] = {
        {"the user said no", {1, QUrl::fromLocalFile(file_).toString()}},
        {"the portal failed", {2, QString()}},
        {"not a local file", {0, QStringLiteral("https://example.com/Screenshot.png")}},
        {"no such file",
         {0, QUrl::fromLocalFile(dir_.filePath(QStringLiteral("gone.png"))).toString()}},
    };
    for (const Case& c : cases) {
        PortalOnBus fake(c.answer);
        ASSERT_TRUE(fake.registered()) << c.name;
        TFMXDesktopDuplication capture(
            makePortalGraphicsApi(QDBusConnection::sessionBus(), monitors), 0, monitors[0]);
        ASSERT_TRUE(capture.isCreated()) << c.name;
        EXPECT_FALSE(frameWithin(capture, 500)) << c.name;
        EXPECT_GE(fake.portal().calls, 1) << c.name;
    }
}

TEST_F(PortalCapture, NotCreatedWithoutAPortal) {
    TFMXDesktopDuplication capture(
        makePortalGraphicsApi(QDBusConnection::sessionBus(), {{0, 0, 160, 48}}), 0,
        {0, 0, 160, 48});
    EXPECT_FALSE(capture.isCreated());
}

TEST(PortalCrop, Cases) {
    struct Case {
        const char* name;
        int width, height;
        std::vector<DesktopRect> monitors;
        DesktopRect chosen;
        std::optional<DesktopRect> want;
    };
    const std::vector<Case> cases = {
        {"one monitor",
         1920,
         1080,
         {{0, 0, 1920, 1080}},
         {0, 0, 1920, 1080},
         DesktopRect{0, 0, 1920, 1080}},
        {"right of two",
         3200,
         1080,
         {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}},
         {1920, 0, 1280, 1024},
         DesktopRect{1920, 0, 1280, 1024}},
        {"scale 2, picture in device pixels",
         7680,
         2160,
         {{0, 0, 3840, 2160}, {1920, 0, 3840, 2160}},
         {1920, 0, 3840, 2160},
         DesktopRect{3840, 0, 3840, 2160}},
        {"monitor left of the origin",
         3840,
         1080,
         {{-1920, 0, 1920, 1080}, {0, 0, 1920, 1080}},
         {0, 0, 1920, 1080},
         DesktopRect{1920, 0, 1920, 1080}},
        {"picture too small",
         1000,
         1080,
         {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}},
         {1920, 0, 1920, 1080},
         std::nullopt},
        {"empty picture", 0, 0, {{0, 0, 1920, 1080}}, {0, 0, 1920, 1080}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(portalCrop(c.width, c.height, c.monitors, c.chosen), c.want) << c.name;
    }
}

}  // namespace
}  // namespace tessarin

#include "portal_capture_test.moc"
