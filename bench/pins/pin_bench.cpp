// A pin of a 1920 x 1080 region on the X display given by DISPLAY:
//   - the time from [F3] (a pin made of the framed pixels and shown) to its first paint, for the
//     first pin after start-up and as the median of later ones;
//   - the memory a pin adds (VmRSS), against the bytes of its pixels: its own part (the picture
//     is already in memory, as the main window's crop is) and with its picture counted;
//   - the processor time of the idle program with five pins open against none.
#include <sys/resource.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "pins/pin_board.h"
#include "pins/pin_window.h"

namespace {

// Notes when the pin's first paint is over (the window's pixels then go to the X server).
class PaintWatch : public QObject {
  public:
    QElapsedTimer* clock = nullptr;
    double paintedMs = -1;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && paintedMs < 0 && !inside_) {
            // Timed after the widget's own handling of the event.
            inside_ = true;
            QCoreApplication::sendEvent(o, e);
            inside_ = false;
            paintedMs = double(clock->nsecsElapsed()) / 1e6;
            return true;
        }
        return QObject::eventFilter(o, e);
    }

  private:
    bool inside_ = false;
};

QImage capturedRegion(int seed) {
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = qRgb(x + seed, y, (x ^ y) + seed);
    }
    return image;
}

long rssKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The event loop as the program runs it, waiting for events, for `ms`.
void idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Processor seconds used while the event loop idles for `ms`.
double idleCpu(int ms) {
    const double before = cpuSeconds();
    idle(ms);
    return cpuSeconds() - before;
}

// Shows a pin of `picture` and waits for its first paint; returns the milliseconds taken.
double pinAndPaint(tessarin::PinBoard& board, const QImage& picture, QPoint at) {
    PaintWatch watch;
    QElapsedTimer clock;
    watch.clock = &clock;
    // Every new window's paint passes here; the pin is the only window made meanwhile.
    qApp->installEventFilter(&watch);
    clock.start();
    board.pinAt(picture, QColor(255, 0, 0), QGuiApplication::primaryScreen(), at);
    while (watch.paintedMs < 0 && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(&watch);
    return watch.paintedMs;
}

// Counts the events that reach the pins (their widgets and windows).
class PinEvents : public QObject {
  public:
    int count = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        QObject* widget = o;
        if (auto* window = qobject_cast<QWindow*>(o)) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowHandle() == window) widget = top;
        }
        if (qobject_cast<tessarin::PinWindow*>(widget)) ++count;
        return QObject::eventFilter(o, e);
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    tessarin::PinBoard board;
    idle(1000);
    const int idleMs = 8000;
    const double cpuNone = idleCpu(idleMs);

    // [F3]: the first pin after start-up, then later ones.
    const QImage region = capturedRegion(0);
    std::vector<double> later;
    const double first = pinAndPaint(board, region, {0, 0});
    for (int i = 0; i < 10; ++i) {
        board.closeAll();
        idle(100);
        later.push_back(pinAndPaint(board, region, {i * 10, i * 5}));
    }
    board.closeAll();
    idle(300);

    // Memory: five pins, each of its own region, as five captures would give.
    const double bytes = 1920.0 * 1080 * 4;
    double own = 0, total = 0;
    const int pins = 5;
    for (int i = 0; i < pins; ++i) {
        const long before = rssKiB();
        QImage picture = capturedRegion(i + 1);
        const long withPicture = rssKiB();
        pinAndPaint(board, picture, {i * 40, i * 30});
        idle(300);
        const long withPin = rssKiB();
        own += (withPin - withPicture) * 1024.0 / bytes;
        total += (withPin - before) * 1024.0 / bytes;
        // The board's pin now holds the only reference to its picture.
    }
    idle(500);
    PinEvents events;
    qApp->installEventFilter(&events);
    const double cpuFive = idleCpu(idleMs);
    qApp->removeEventFilter(&events);
    const int open = board.count();
    // None again, so that the load of the machine drifting shows.
    board.closeAll();
    idle(500);
    const double cpuNoneAgain = idleCpu(idleMs);

    std::printf(
        "pin of 1920x1080, [F3] to first paint: first %.1f ms, then median %.1f ms "
        "(device pixel ratio %.2f)\n",
        first, median(later), QGuiApplication::primaryScreen()->devicePixelRatio());
    std::printf(
        "memory per pin (VmRSS), in pixel bytes (%.1f MiB): pin's own %.2f x, with its "
        "picture %.2f x (goal at most 1.5 x)\n",
        bytes / (1 << 20), own / pins, total / pins);
    const double none = (cpuNone + cpuNoneAgain) / 2;
    std::printf(
        "idle processor time over %.0f s: no pin %.1f and %.1f ms, five pins %.1f ms (%.2f x, "
        "goal at most 1.1 x); events that reached the %d pins meanwhile: %d\n",
        idleMs / 1000.0, cpuNone * 1000, cpuNoneAgain * 1000, cpuFive * 1000,
        none > 0 ? cpuFive / none : 0.0, open, events.count);
    return 0;
}
