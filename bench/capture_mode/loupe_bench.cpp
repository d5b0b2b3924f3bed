// From a pointer move to the repainted loupe and frame: runs the real main window on the X
// display given by DISPLAY, enters capture mode, presses the frame's bottom-right grip and drags
// it, one view unit a move, alternately with the loupe shown and kept from showing. For each
// move it takes the time from the move event to the end of the repaint that shows it (paint and
// flush to the X server), and the area the picture view, the frame and the loupe repaint.
// Prints medians.
//   loupe_bench [MOVES]     (QT_SCALE_FACTOR=2 for scale 2)
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "main_window/main_window.h"
#include "widgets/fit_image_view.h"
#include "widgets/loupe.h"
#include "widgets/selection_frame.h"

namespace {

// Counts the paints of one widget and the device pixels they cover.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(QWidget* w) : widget_(w) { w->installEventFilter(this); }
    int paints = 0;
    double pixels = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            const double r = widget_->devicePixelRatioF();
            for (const QRect& rect : static_cast<QPaintEvent*>(e)->region())
                pixels += double(rect.width()) * rect.height() * r * r;
        }
        return QObject::eventFilter(o, e);
    }

  private:
    QWidget* widget_;
};

// The value below which the given share of the figures lie (0.5: the median). On a busy
// machine the fastest tenth shows what a move costs when nothing else runs.
double quantile(std::vector<double> v, double share) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::size_t(share * double(v.size() - 1))];
}
double median(const std::vector<double>& v) {
    return quantile(v, 0.5);
}

struct Run {
    std::vector<double> ms, picturePixels, framePixels, loupePixels;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    using namespace tessarin;
    const int moves = std::max(20, argc > 1 ? std::atoi(argv[1]) : 300);
    MainWindow form;
    theMainWindow = &form;
    form.keyPollTimer->stop();  // the pointer marker stays where it is
    form.show();
    auto settle = [&app](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) app.processEvents(QEventLoop::WaitForMoreEvents, 10);
    };
    settle(500);
    form.move(40, 40);
    form.enterCaptureMode();
    settle(1200);
    if (form.pictureView->picture().isNull() || !form.isVisible()) {
        std::fprintf(stderr, "no picture was captured\n");
        return 1;
    }
    // A frame of a quarter of the screen, its bottom-right grip dragged down and right.
    SelectionFrame* frame = form.selectionFrame;
    const QSize view = form.pictureView->size();
    frame->setPosition(view.width() / 8.0f, view.height() / 8.0f);
    frame->setWidth(view.width() / 2.0f);
    frame->setHeight(view.height() / 2.0f);
    settle(200);

    PaintWatch picture(form.pictureView);
    PaintWatch loupePaint(form.loupe);
    PaintWatch framePaint(frame);
    auto send = [frame](QEvent::Type type, QPointF parentPoint, Qt::MouseButtons held) {
        const QPointF local = parentPoint - QPointF(frame->pos());
        QMouseEvent e(type, local, frame->mapToGlobal(local),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(frame, &e);
    };

    Run with, without;
    const QPointF grip(frame->x() + frame->width(), frame->y() + frame->height());
    const int rounds = 20;  // alternating, so that the machine's load falls on both alike
    for (int round = 0; round < rounds; ++round) {
        const bool loupe = round % 2 == 0;
        Run& run = loupe ? with : without;
        form.setLoupeEnabled(loupe);
        send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
        settle(50);
        for (int i = 1; i <= std::max(5, moves * 2 / rounds); ++i) {
            const QPointF to = grip + QPointF(i % 40, (i * 3) % 40);
            picture.pixels = framePaint.pixels = loupePaint.pixels = 0;
            const int framePaints = framePaint.paints, loupePaints = loupePaint.paints;
            QElapsedTimer t;
            t.start();
            send(QEvent::MouseMove, to, Qt::LeftButton);
            // Until the frame (and the loupe) have painted and the window's paint has ended.
            while (
                (framePaint.paints == framePaints || (loupe && loupePaint.paints == loupePaints)) &&
                t.elapsed() < 1000)
                app.processEvents();
            run.ms.push_back(t.nsecsElapsed() / 1e6);
            run.picturePixels.push_back(picture.pixels);
            run.framePixels.push_back(framePaint.pixels);
            run.loupePixels.push_back(loupePaint.pixels);
        }
        send(QEvent::MouseButtonRelease, grip, Qt::NoButton);
        settle(50);
    }
    // The loupe's own paint, without the window around it.
    std::vector<double> paintMs;
    form.loupe->setPixel(form.pictureView->picture(), QPoint(100, 100));
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        (void)form.loupe->grab();
        paintMs.push_back(t.nsecsElapsed() / 1e6);
    }
    const QSize s = form.pictureView->pictureSize();
    const double frameArea = double(frame->width()) * frame->height() * frame->devicePixelRatioF() *
                             frame->devicePixelRatioF();
    std::printf(
        "loupe %dx%d at scale %.1f, %zu moves each: pointer move to repainted frame and loupe "
        "%.2f ms (fastest tenth %.2f ms), without the loupe %.2f ms (%.2f ms); the loupe adds "
        "%.2f ms (%.2f ms). Repainted per move: picture %.0f px with the loupe, %.0f px without "
        "(the frame covers %.0f px); the frame's own paint %.0f px with the loupe, %.0f px "
        "without; loupe %.0f px; the loupe's own paint %.2f ms\n",
        s.width(), s.height(), form.devicePixelRatioF(), with.ms.size(), median(with.ms),
        quantile(with.ms, 0.1), median(without.ms), quantile(without.ms, 0.1),
        median(with.ms) - median(without.ms), quantile(with.ms, 0.1) - quantile(without.ms, 0.1),
        median(with.picturePixels), median(without.picturePixels), frameArea,
        median(with.framePixels), median(without.framePixels), median(with.loupePixels),
        median(paintMs));
    return 0;
}
