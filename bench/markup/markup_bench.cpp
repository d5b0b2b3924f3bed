// Mark-up on a 3840 x 2160 frozen picture, on the X display given by DISPLAY:
//   - a pointer move while drawing with the pen: the time from the move event to the end of the
//     repaint that shows it (the layer repaints the new segment's rectangle, the picture and
//     the frame under it too), with 100 marks of every kind on the picture and without marks;
//   - the export of the framed pixels with the same 100 marks beside the plain copy of them:
//     after editing (each mark's coverage prepared in the background as the editor does when a
//     mark is finished) and with nothing prepared; each kind's share of it and of the preparing.
// Prints medians and the fastest tenth (what it costs when nothing else runs).
//   markup_bench [MOVES]     (QT_SCALE_FACTOR=2 for scale 2)
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "markup/mark_painter.h"
#include "markup/markup_editor.h"
#include "markup/markup_layer.h"
#include "widgets/fit_image_view.h"
#include "widgets/selection_frame.h"

namespace {

using namespace tessarin;

class PaintWatch : public QObject {
  public:
    explicit PaintWatch(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;
    double units = 0;  // the area painted, in view units
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                units += double(r.width()) * r.height();
        }
        return QObject::eventFilter(o, e);
    }
};

double quantile(std::vector<double> v, double share) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::size_t(share * double(v.size() - 1))];
}

// A desktop-like picture: bands of colour with fine detail, so the pixelated areas and the
// highlighter have something to work on.
QImage desktopPicture(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x / 7 + y) % 256, (y / 3) % 256, (x * 13 + y * 7) % 256);
    }
    return picture;
}

// 100 marks, nine of each kind but the two freehand ones (ten each), spread over the picture.
std::vector<Mark> hundredMarks(QSize size) {
    QRandomGenerator random(7);
    std::vector<Mark> marks;
    const MarkKind kinds[] = {MarkKind::Arrow,           MarkKind::Line,    MarkKind::Rectangle,
                              MarkKind::FilledRectangle, MarkKind::Ellipse, MarkKind::Pen,
                              MarkKind::Highlighter,     MarkKind::Text,    MarkKind::Step,
                              MarkKind::Redaction,       MarkKind::Pixelate};
    for (int i = 0; marks.size() < 100; ++i) {
        Mark m;
        m.kind = kinds[i % 11];
        m.color = QColor::fromHsv((i * 37) % 360, 200, 230);
        m.width = 2 + i % 6;
        const QPointF at(random.bounded(size.width() - 500), random.bounded(size.height() - 400));
        const QPointF to = at + QPointF(40 + random.bounded(400), 30 + random.bounded(300));
        switch (m.kind) {
            case MarkKind::Pen:
            case MarkKind::Highlighter:
                for (int k = 0; k < 60; ++k)
                    m.points << at + QPointF(k * 6, 40 * std::sin(k / 4.0));
                break;
            case MarkKind::Text:
                m.points = {at};
                m.width = 24;
                m.text = QStringLiteral("注意 Note %1").arg(i);
                break;
            case MarkKind::Step:
                m.points = {at};
                m.width = 24;
                m.step = i / 11 + 1;
                break;
            default:
                m.points = {at, to};
                break;
        }
        marks.push_back(m);
    }
    return marks;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int moves = std::max(20, argc > 1 ? std::atoi(argv[1]) : 300);
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(window.screen()->geometry());
    auto* view = new FitImageView(&window);
    view->setGeometry(window.rect());
    auto* frame = new SelectionFrame(view);
    MarkupEditor editor;
    auto* layer = new MarkupLayer(editor, view);
    window.show();
    auto settle = [&app](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) app.processEvents(QEventLoop::WaitForMoreEvents, 10);
    };
    settle(500);
    const double ratio = window.devicePixelRatioF();
    const QImage picture = desktopPicture(window.size() * ratio);
    view->setPicture(picture);
    layer->setPictureGeometry(view->pictureRect(), picture.size());
    layer->setPicture(picture);
    frame->setPosition(float(window.width() / 4.0), float(window.height() / 4.0));
    frame->setWidth(float(window.width() / 2.0));
    frame->setHeight(float(window.height() / 2.0));
    const std::vector<Mark> marks = hundredMarks(picture.size());
    settle(300);

    PaintWatch layerPaint(layer);
    auto send = [&](QEvent::Type type, QPointF pixel, Qt::MouseButtons held) {
        const QPointF at = pixel / ratio;
        QMouseEvent e(type, at, at, window.mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(window.windowHandle(), &e);
    };
    std::vector<double> with, without, withUnits, withoutUnits;
    const int rounds = 20;  // alternating, so that the machine's load falls on both alike
    for (int round = 0; round < rounds; ++round) {
        const bool withMarks = round % 2 == 0;
        editor.reset();
        if (withMarks) {
            for (const Mark& m : marks) editor.document().add(m);
        }
        editor.setTool(MarkupTool::Pen);
        settle(100);
        std::vector<double>& ms = withMarks ? with : without;
        std::vector<double>& units = withMarks ? withUnits : withoutUnits;
        // A stroke through the middle of the picture, where the marks lie thickest.
        const QPointF start(picture.width() * 0.2, picture.height() * 0.5);
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        settle(30);
        for (int i = 1; i <= std::max(5, moves * 2 / rounds); ++i) {
            const QPointF to = start + QPointF(i * 9, 60 * std::sin(i / 5.0));
            const int paints = layerPaint.paints;
            layerPaint.units = 0;
            QElapsedTimer t;
            t.start();
            send(QEvent::MouseMove, to, Qt::LeftButton);
            while (layerPaint.paints == paints && t.elapsed() < 1000) app.processEvents();
            ms.push_back(t.nsecsElapsed() / 1e6);
            units.push_back(layerPaint.units);
        }
        send(QEvent::MouseButtonRelease, start, Qt::NoButton);
        settle(30);
    }

    // The export: the frame's pixels (a quarter of the picture) and the whole picture.
    // The export right after editing, when the editor has prepared each mark's coverage in the
    // background as the user finished it (what [F1] meets), and the export with nothing prepared
    // (the coverages made by the export itself, on two threads).
    struct Export {
        QRect crop;
        std::vector<double> plain, prepared, unprepared;
    } exports[] = {{QRect(QPoint(picture.width() / 4, picture.height() / 4), picture.size() / 2)},
                   {picture.rect()}};
    // Each result is dropped before the next is made, so that all take the same memory: a fresh
    // 8 or 33 MB block costs more in page faults than the copy itself.
    auto timed = [](auto&& work) {
        QElapsedTimer t;
        t.start();
        work();
        return t.nsecsElapsed() / 1e6;
    };
    for (Export& e : exports) {
        for (int i = 0; i < 15; ++i) {
            e.plain.push_back(timed([&] { const QImage plain = picture.copy(e.crop); }));
            forgetPreparedMarks();
            e.unprepared.push_back(
                timed([&] { const QImage marked = renderMarkedCrop(picture, e.crop, marks); }));
            forgetPreparedMarks();
            for (const Mark& m : marks) prepareMarkForExport(m);
            e.prepared.push_back(
                timed([&] { const QImage marked = renderMarkedCrop(picture, e.crop, marks); }));
        }
    }
    std::printf(
        "mark-up %dx%d picture at scale %.1f, %zu pen moves each: move to repainted layer %.2f "
        "ms with 100 marks (fastest tenth %.2f), %.2f ms without (%.2f); the marks add %.2f ms "
        "(%.2f; goal at most 2). Repainted per move: %.0f view units with marks, %.0f without\n",
        picture.width(), picture.height(), ratio, with.size(), quantile(with, 0.5),
        quantile(with, 0.1), quantile(without, 0.5), quantile(without, 0.1),
        quantile(with, 0.5) - quantile(without, 0.5), quantile(with, 0.1) - quantile(without, 0.1),
        quantile(withUnits, 0.5), quantile(withoutUnits, 0.5));
    for (const Export& e : exports) {
        const double plain = quantile(e.plain, 0.5), marked = quantile(e.prepared, 0.5);
        std::printf(
            "export %dx%d with 100 marks %.2f ms (fastest tenth %.2f), the plain copy %.2f ms "
            "(%.2f): %.2f x, %.2f ms more (goal within 1.2 x plus 5 ms: %.2f ms); with nothing "
            "prepared %.2f ms (%.2f)\n",
            e.crop.width(), e.crop.height(), marked, quantile(e.prepared, 0.1), plain,
            quantile(e.plain, 0.1), plain > 0 ? marked / plain : 0, marked - plain, plain * 1.2 + 5,
            quantile(e.unprepared, 0.5), quantile(e.unprepared, 0.1));
    }
    // Each kind's share of the export of the whole picture: its nine or ten marks exported alone
    // (prepared), less the export of a one-pixel redaction made just before; and the time the
    // editor's background preparation of them takes (one thread).
    QString perKind, preparing;
    const char* names[] = {"arrow",       "line", "rectangle", "filled",    "ellipse", "pen",
                           "highlighter", "text", "step",      "redaction", "pixelate"};
    // The export's own copy of the picture (a band of rows at a time), which a single pixel's
    // redaction takes.
    Mark dot;
    dot.kind = MarkKind::Redaction;
    dot.points = {QPointF(0, 0), QPointF(1, 1)};
    for (int kind = 0; kind < 11; ++kind) {
        std::vector<Mark> ofKind;
        for (const Mark& m : marks) {
            if (int(m.kind) == kind) ofKind.push_back(m);
        }
        std::vector<double> more, prepare;
        for (int i = 0; i < 9; ++i) {
            forgetPreparedMarks();
            prepare.push_back(timed([&] {
                for (const Mark& m : ofKind) prepareMarkForExport(m);
            }));
            const double copy = timed(
                [&] { const QImage copy = renderMarkedCrop(picture, picture.rect(), {dot}); });
            more.push_back(timed([&] {
                               const QImage marked =
                                   renderMarkedCrop(picture, picture.rect(), ofKind);
                           }) -
                           copy);
        }
        perKind += QStringLiteral(" %1 %2").arg(names[kind]).arg(quantile(more, 0.5), 0, 'f', 2);
        if (quantile(prepare, 0.5) >= 0.01)
            preparing +=
                QStringLiteral(" %1 %2").arg(names[kind]).arg(quantile(prepare, 0.5), 0, 'f', 2);
    }
    std::printf(
        "each kind's nine or ten marks in the export of the whole picture (median ms, less the "
        "export's own copy):%s\nprepared in the background (median ms):%s\n",
        qPrintable(perKind), qPrintable(preparing));
    return 0;
}
