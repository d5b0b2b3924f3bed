// From "G" to the frozen picture on screen: runs the real main window on the X display given by
// DISPLAY, enters capture mode repeatedly and prints, for the first entry after start-up and as
// the median of the later ones,
//   - the whole time from the entry to the first paint of the frozen picture (timer included),
//   - our own work in it: the frame taken and the window shown and painted (timer excluded).
// The tool bar is left idle for a second first, as a user's would be. With
// TESSARIN_BENCH_NO_WARMUP set, the program does not prepare the first capture while idle.
// Each entry's moment ("G") goes to stderr in CLOCK_MONOTONIC nanoseconds, to be matched with
// what the screen showed (bench/desktop/screen_watch); the selection frame is magenta for that.
// TESSARIN_BENCH_PAUSE_MS: the pause on the tool bar between entries (150 ms unless set);
// TESSARIN_BENCH_HOLD_MS: how long capture mode stays after the first paint (none unless set),
// long enough for the window manager to show the picture.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "main_window/main_window.h"
#include "widgets/fit_image_view.h"

namespace {

class PaintWatch : public QObject {
  public:
    bool painted = false;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(o, e);
    }
};

// Notes when the one-shot capture timer delivers its tick.
class TickWatch : public QObject {
  public:
    QElapsedTimer* clock = nullptr;
    qint64 at = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Timer && clock) at = clock->nsecsElapsed();
        return QObject::eventFilter(o, e);
    }
};

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    using namespace tessarin;
    MainWindow form;
    theMainWindow = &form;
    form.keyPollTimer->stop();        // no shortcuts while measuring
    form.setFrameColour(0xFFFF00FF);  // magenta: nowhere else on the benchmark's desktop
    form.show();
    if (std::getenv("TESSARIN_BENCH_NO_WARMUP")) form.warmUpTimer->stop();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000) app.processEvents(QEventLoop::WaitForMoreEvents, 10);

    PaintWatch watch;
    form.pictureView->installEventFilter(&watch);
    TickWatch tickWatch;
    form.captureTimer->installEventFilter(&tickWatch);
    std::vector<double> total, own;
    int failed = 0;
    bool firstFailed = false;
    const int runs = std::max(2, argc > 1 ? std::atoi(argv[1]) : 20);
    const char* pauseText = std::getenv("TESSARIN_BENCH_PAUSE_MS");
    const int pauseMs = pauseText ? std::atoi(pauseText) : 150;
    const char* holdText = std::getenv("TESSARIN_BENCH_HOLD_MS");
    const int holdMs = holdText ? std::atoi(holdText) : 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        tickWatch.clock = &t;
        tickWatch.at = 0;
        const long long pressedNs = monotonicNs();
        form.enterCaptureMode();
        const qint64 entered = t.nsecsElapsed();
        // Armed before the tick: the picture may be painted in the same pass as the tick.
        watch.painted = false;
        // Wait for the tick; it is due 200 ms after the entry.
        while (form.captureTimer->isActive() && t.elapsed() < 3000) {
            app.processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        const qint64 tickDone = t.nsecsElapsed();
        // A desktop portal's first answer may take seconds (its back-end starts with it).
        while (!watch.painted && t.elapsed() < 30000) app.processEvents();
        const qint64 shown = t.nsecsElapsed();
        if (!theMainWindow->inCaptureMode() || !form.isVisible() ||
            form.pictureView->picture().isNull()) {
            // A desktop portal may fail a request (KDE's, at times): counted, and the next run.
            std::fprintf(stderr, "run %d: no picture (after %lld ms, capture progress %d)\n", i + 1,
                         t.elapsed(),
                         form.currentCapture ? int(form.currentCapture->progress()) : -1);
            ++failed;
            if (i == 0) firstFailed = true;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w != &form && w->isVisible()) w->close();
            }
            form.returnToToolBar();
            continue;
        }
        std::fprintf(stderr, "run %d: G at %lld ns, first paint %.1f ms\n", i + 1, pressedNs,
                     shown / 1e6);
        total.push_back(shown / 1e6);
        // Our own work: the entry itself, the tick handler and the show-and-paint after it.
        own.push_back(entered / 1e6 + (shown - tickWatch.at) / 1e6);
        if (std::getenv("TESSARIN_BENCH_DETAIL"))
            std::printf("entry %.1f  tick handler %.1f  show+paint %.1f ms\n", entered / 1e6,
                        (tickDone - tickWatch.at) / 1e6, (shown - tickDone) / 1e6);
        QElapsedTimer hold;
        hold.start();
        while (hold.elapsed() < holdMs) app.processEvents(QEventLoop::WaitForMoreEvents, 10);
        form.returnToToolBar();
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < pauseMs) app.processEvents();
    }
    if (total.size() < 2) {
        std::fprintf(stderr, "fewer than two pictures were captured\n");
        return 1;
    }
    const QSize s = QGuiApplication::primaryScreen()->size();
    const std::size_t later = firstFailed ? 0 : 1;
    const double laterTotal = median({total.begin() + later, total.end()});
    const double laterOwn = median({own.begin() + later, own.end()});
    const QString laterText = QStringLiteral("later %1 ms (median of %2)")
                                  .arg(laterTotal, 0, 'f', 1)
                                  .arg(int(total.size() - later));
    const QString first = firstFailed ? QStringLiteral("failed, ") + laterText
                                      : QStringLiteral("%1 ms, %2, first/later %3")
                                            .arg(total[0], 0, 'f', 1)
                                            .arg(laterText)
                                            .arg(total[0] / laterTotal, 0, 'f', 2);
    const QString firstOwn =
        firstFailed ? QString() : QStringLiteral("first %1 ms, ").arg(own[0], 0, 'f', 1);
    const QString failures =
        failed ? QStringLiteral(" (%1 of %2 runs without a picture)").arg(failed).arg(runs)
               : QString();
    std::printf(
        "capture mode %dx%d%s: G to frozen picture on screen: first %s%s; our own work: "
        "%slater %.1f ms (timer 200 ms)\n",
        s.width(), s.height(), std::getenv("TESSARIN_BENCH_NO_WARMUP") ? " (no warm-up)" : "",
        qPrintable(first), qPrintable(failures), qPrintable(firstOwn), laterOwn);
    return 0;
}
