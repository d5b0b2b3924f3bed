// Watches the monitor as GNOME shows it, through Mutter's own screen cast (no dialog), and
// prints one line for each frame GNOME sends:
//   frame ARRIVED_NS COUNT LEFT TOP RIGHT BOTTOM
// ARRIVED_NS: when the frame reached us, in CLOCK_MONOTONIC nanoseconds; COUNT: how many of its
// pixels are magenta (the frame colour bench/capture_mode/capture_mode_bench gives the selection
// frame, found nowhere else on the benchmark's desktop) and the box around them. GNOME sends a
// frame when something on the monitor changed, so the lines also tell when the picture left.
//   screen_watch [SAVE_DIR]
// Runs until SIGTERM or SIGINT. With SAVE_DIR, the frames around each appearance of the
// selection frame (the one before, the first with it, the one after) are written there at half
// size as shown-N-before.png, shown-N.png, shown-N-after.png, for a look at what was on screen.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "pipewire_stream.h"

namespace {

const QString kMutter = QStringLiteral("org.gnome.Mutter.ScreenCast");

volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) {
    stopRequested = 1;
}

// At least this many magenta pixels: the selection frame is on screen (its outline alone has
// about 280, its grips add more).
constexpr int kShownPixels = 150;
constexpr int kMaxSaved = 40;

class StreamAdded : public QObject {
    Q_OBJECT
  public Q_SLOTS:
    void added(uint id) { node = id; }

  public:
    uint node = 0;
};

struct Watch {
    std::mutex lock;
    std::vector<uint8_t> before;  // the frame before, as it came
    int beforeStride = 0;
    bool wasShown = false;
    bool saveNext = false;
    bool saving = false;
    bool announced = false;
    std::vector<std::pair<QString, QImage>> saved;
    int appearances = 0;
};

QImage halfSize(const uint8_t* pixels, int width, int height, int stride, bool redFirst) {
    QImage frame(pixels, width, height, stride,
                 redFirst ? QImage::Format_RGBX8888 : QImage::Format_RGB32);
    return frame.scaled(width / 2, height / 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void onFrame(void* user, const uint8_t* pixels, int width, int height, int stride, int redFirst,
             int64_t arrivedNs) {
    auto* w = static_cast<Watch*>(user);
    int count = 0, left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + 4 * x;
            // Magenta is the same in both byte orders: red and blue high, green low.
            if (p[0] >= 192 && p[2] >= 192 && p[1] <= 64) {
                ++count;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (!w->announced) {
        std::printf("watching %dx%d\n", width, height);
        w->announced = true;
    }
    std::printf("frame %lld %d %d %d %d %d\n", static_cast<long long>(arrivedNs), count,
                count ? left : -1, count ? top : -1, right, bottom);
    std::fflush(stdout);
    if (!w->saving) return;
    const bool shown = count >= kShownPixels;
    std::lock_guard<std::mutex> guard(w->lock);
    if (w->saveNext) {
        w->saved.emplace_back(QStringLiteral("shown-%1-after.png").arg(w->appearances),
                              halfSize(pixels, width, height, stride, redFirst));
        w->saveNext = false;
    }
    if (shown && !w->wasShown && int(w->saved.size()) < kMaxSaved * 3) {
        ++w->appearances;
        if (!w->before.empty())
            w->saved.emplace_back(
                QStringLiteral("shown-%1-before.png").arg(w->appearances),
                halfSize(w->before.data(), width, height, w->beforeStride, redFirst));
        w->saved.emplace_back(QStringLiteral("shown-%1.png").arg(w->appearances),
                              halfSize(pixels, width, height, stride, redFirst));
        w->saveNext = true;
    }
    w->wasShown = shown;
    w->before.assign(pixels, pixels + std::ptrdiff_t(height) * stride);
    w->beforeStride = stride;
}

QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                  const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(kMutter, path, interface, method);
    m.setArguments(args);
    return QDBusConnection::sessionBus().call(m, QDBus::Block, 5000);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    Watch watch;
    const QString saveDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    watch.saving = !saveDir.isEmpty();
    const QDBusMessage session = call(QStringLiteral("/org/gnome/Mutter/ScreenCast"), kMutter,
                                      QStringLiteral("CreateSession"), {QVariantMap()});
    if (session.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "CreateSession: %s\n", qPrintable(session.errorMessage()));
        return 1;
    }
    const QString sessionPath = session.arguments().value(0).value<QDBusObjectPath>().path();
    QVariantMap record;
    record.insert(QStringLiteral("cursor-mode"), 0u);  // hidden
    // The primary monitor when no connector is named.
    const QDBusMessage stream = call(sessionPath, kMutter + QStringLiteral(".Session"),
                                     QStringLiteral("RecordMonitor"), {QString(), record});
    if (stream.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "RecordMonitor: %s\n", qPrintable(stream.errorMessage()));
        return 1;
    }
    StreamAdded added;
    QDBusConnection::sessionBus().connect(
        kMutter, stream.arguments().value(0).value<QDBusObjectPath>().path(),
        kMutter + QStringLiteral(".Stream"), QStringLiteral("PipeWireStreamAdded"), &added,
        SLOT(added(uint)));
    const QDBusMessage started =
        call(sessionPath, kMutter + QStringLiteral(".Session"), QStringLiteral("Start"), {});
    if (started.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "Start: %s\n", qPrintable(started.errorMessage()));
        return 1;
    }
    QTimer giveUp;
    giveUp.setSingleShot(true);
    giveUp.start(5000);
    while (added.node == 0 && giveUp.isActive())
        app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (added.node == 0) {
        std::fprintf(stderr, "no PipeWire stream from Mutter\n");
        return 1;
    }
    pipewire_stream* frames = pipewire_stream_start(-1, added.node, onFrame, &watch);
    if (!frames) {
        std::fprintf(stderr, "PipeWire cannot be reached\n");
        return 1;
    }
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&app] {
        if (stopRequested) app.quit();
    });
    poll.start(50);
    app.exec();
    pipewire_stream_stop(frames);
    call(sessionPath, kMutter + QStringLiteral(".Session"), QStringLiteral("Stop"), {});
    if (watch.saving) {
        QDir().mkpath(saveDir);
        for (const auto& [name, image] : watch.saved) image.save(QDir(saveDir).filePath(name));
    }
    return 0;
}

#include "screen_watch.moc"
