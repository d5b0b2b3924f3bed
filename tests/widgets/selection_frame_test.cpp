// The selection frame under the mouse: moved by its inside, resized freely by its corners,
// drawn anew by a drag beside it, kept inside its bounds and never below the minimum size; a
// change repaints only its edges, and a drag reaches every screen pixel at any display scale.
// Run at the display scales 1, 1.5 and 2 (QT_SCALE_FACTOR).
#include "widgets/selection_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QPaintEvent>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "test_application.h"
#include "widgets/fit_image_view.h"

namespace tessarin {
namespace {

// Drags from one point of the parent to another, in steps, as a user's mouse would. The
// events go to `target` (the frame, or the parent for a drag beside the frame), as the mouse
// grab of the pressed widget would send them.
void drag(SelectionFrame& f, QPoint from, QPoint to, QWidget* target = nullptr) {
    QWidget* w = target ? target : &f;
    // Positions are local to the target; the frame moves under the mouse as it is dragged.
    auto local = [&](QPoint p) { return w == &f ? p - f.pos() : p; };
    QTest::mousePress(w, Qt::LeftButton, {}, local(from));
    for (int i = 1; i <= 4; ++i) {
        const QPoint p = local(from + (to - from) * i / 4);
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    QTest::mouseRelease(w, Qt::LeftButton, {}, local(to));
}

TEST(SelectionFrame, DragsWithinBoundsAndMinimumSize) {
    test::testApplication();
    struct Case {
        const char* name;
        QPoint from, to;
        QRectF want;
    } cases[] = {
        {"move by the inside", {135, 135}, {175, 155}, {140, 120, 70, 70}},
        {"move stops at the right and bottom edges", {135, 135}, {900, 900}, {330, 230, 70, 70}},
        {"move stops at the left and top edges", {135, 135}, {-50, -50}, {0, 0, 70, 70}},
        {"bottom-right grip resizes freely", {170, 170}, {250, 190}, {100, 100, 150, 90}},
        {"top-left grip resizes freely", {100, 100}, {60, 80}, {60, 80, 110, 90}},
        {"top-right grip cannot go below the minimum", {170, 100}, {20, 260}, {100, 155, 15, 15}},
        {"bottom-left grip stops at the bounds", {100, 170}, {-40, 500}, {0, 100, 170, 200}},
    };
    for (const auto& c : cases) {
        QWidget parent;
        parent.resize(400, 300);
        SelectionFrame f(&parent);
        f.setPosition(100, 100);
        f.setWidth(70);
        f.setHeight(70);
        parent.show();
        drag(f, c.from, c.to);
        EXPECT_EQ(f.frameRect(), c.want) << c.name;
    }
}

TEST(SelectionFrame, DragBesideTheFrameDrawsANewOne) {
    test::testApplication();
    // The frame at (100, 100), 70 x 70 on a 400 x 300 parent; the frame's widget covers the
    // parent, so (95, 120) is on the frame's widget but beside the frame.
    struct Case {
        const char* name;
        QPoint from, to;
        bool onFrameWidget;
        QRectF want;
        bool changed;
    } cases[] = {
        {"down and right", {200, 40}, {300, 90}, false, {200, 40, 100, 50}, true},
        {"up and left", {300, 250}, {220, 190}, false, {220, 190, 80, 60}, true},
        {"down and left", {380, 20}, {250, 200}, false, {250, 20, 130, 180}, true},
        {"up and right", {20, 280}, {60, 230}, false, {20, 230, 40, 50}, true},
        {"past the parent's corner: clamped",
         {300, 200},
         {600, -80},
         false,
         {300, 0, 100, 200},
         true},
        {"a short drag keeps the minimum size",
         {300, 200},
         {288, 196},
         false,
         {285, 185, 15, 15},
         true},
        {"on the frame's widget", {95, 120}, {20, 280}, true, {20, 120, 75, 160}, true},
        {"a click changes nothing", {300, 200}, {300, 200}, false, {100, 100, 70, 70}, false},
        {"a shake below the drag distance changes nothing",
         {300, 200},
         {302, 201},
         false,
         {100, 100, 70, 70},
         false},
    };
    for (const auto& c : cases) {
        QWidget parent;
        parent.resize(400, 300);
        SelectionFrame f(&parent);
        f.setPosition(100, 100);
        f.setWidth(70);
        f.setHeight(70);
        parent.show();
        int finished = 0;
        std::vector<QPointF> clicks;
        QObject::connect(&f, &SelectionFrame::dragFinished, [&] { ++finished; });
        QObject::connect(&f, &SelectionFrame::clickedBeside,
                         [&](QPointF at) { clicks.push_back(at); });
        drag(f, c.from, c.to, c.onFrameWidget ? nullptr : &parent);
        EXPECT_EQ(f.frameRect(), c.want) << c.name;
        EXPECT_EQ(finished, c.changed ? 1 : 0) << c.name;
        // What does not draw is a click beside the frame, where it was pressed.
        EXPECT_EQ(clicks,
                  c.changed ? std::vector<QPointF>{} : std::vector<QPointF>{QPointF(c.from)})
            << c.name;
        EXPECT_FALSE(f.isDragging()) << c.name;
    }
}

TEST(SelectionFrame, ClickOnTheFrameOrAGripIsNoClickBeside) {
    test::testApplication();
    QWidget parent;
    parent.resize(400, 300);
    SelectionFrame f(&parent);
    f.setPosition(100, 100);
    f.setWidth(70);
    f.setHeight(70);
    parent.show();
    int clicks = 0;
    QObject::connect(&f, &SelectionFrame::clickedBeside, [&] { ++clicks; });
    for (const QPoint at : {QPoint(135, 135), QPoint(100, 100), QPoint(173, 173)}) {
        EXPECT_TRUE(f.hits(QPointF(at))) << at.x() << "," << at.y();
        QTest::mouseClick(&f, Qt::LeftButton, {}, at - f.pos());
        EXPECT_FALSE(f.buttonHeld());
    }
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(f.hits(QPointF(95, 135)));  // the widget's margin beside the frame
    EXPECT_EQ(f.frameRect(), QRectF(100, 100, 70, 70));
}

// A message that opens during a drag takes the button's release: the frame stops at the next
// move without the button instead of following the pointer.
TEST(SelectionFrame, DragWhoseReleaseWentElsewhereEnds) {
    test::testApplication();
    QWidget parent;
    parent.resize(400, 300);
    SelectionFrame f(&parent);
    f.setPosition(100, 100);
    f.setWidth(70);
    f.setHeight(70);
    parent.show();
    int finished = 0, clicks = 0;
    QObject::connect(&f, &SelectionFrame::dragFinished, [&] { ++finished; });
    QObject::connect(&f, &SelectionFrame::clickedBeside, [&] { ++clicks; });
    parent.setMouseTracking(true);  // moves without a button reach the parent, as in capture mode
    auto move = [](QWidget* w, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton,
                      held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    for (QWidget* target : {static_cast<QWidget*>(&f), &parent}) {
        const bool onFrame = target == &f;
        const QPoint from = onFrame ? QPoint(135, 135) : QPoint(300, 250);
        auto local = [&](QPoint p) { return onFrame ? p - f.pos() : p; };
        QTest::mousePress(target, Qt::LeftButton, {}, local(from));
        move(target, local(from + QPoint(20, 10)), Qt::LeftButton);
        const QRectF dragged = f.frameRect();
        move(target, local(from + QPoint(40, 30)), Qt::NoButton);
        EXPECT_FALSE(f.buttonHeld());
        move(target, local(from + QPoint(60, 40)), Qt::NoButton);
        EXPECT_EQ(f.frameRect(), dragged) << (onFrame ? "moved" : "drawn");
    }
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(clicks, 0);
}

// Every pixel differs from its neighbours, so a stale or shifted strip shows.
QImage pattern(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + y * 3) & 0xFF, (x ^ y) & 0xFF, (x / 3 + y) & 0xFF));
    return image;
}

// What a widget repaints, in its own units.
class PaintLog : public QObject {
  public:
    explicit PaintLog(QWidget* w) { w->installEventFilter(this); }
    QRegion painted;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return QObject::eventFilter(o, e);
    }
};

// A move, a resize, a frame drawn beside, a change made in code and a new colour each repaint
// the strips along the frame's old and new edges, never the picture inside it; and what is on
// the screen afterwards is exactly what a whole repaint shows (no edge or grip left behind).
TEST(SelectionFrame, RepaintsOnlyItsEdgesAndLeavesNothingBehind) {
    test::testApplication();
    FitImageView view;
    view.resize(400, 300);
    SelectionFrame f(&view);
    f.setPosition(100.5f, 100.25f);
    f.setWidth(70);
    f.setHeight(70);
    f.setColor(Qt::red);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const double ratio = view.devicePixelRatioF();
    view.setPicture(pattern((QSizeF(view.size()) * ratio).toSize()));
    QTest::qWait(10);
    EXPECT_EQ(f.geometry(), view.rect());
    PaintLog log(&view);

    // Every place the frame took during a change (a drag takes a few before it repaints).
    QRegion allowed;
    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"moved by its inside",
         [&] {
             drag(f, {135, 135}, {141, 138});
         }},
        {"bottom-right grip",
         [&] {
             drag(f, {176, 173}, {203, 161});
         }},
        {"top-left grip",
         [&] {
             drag(f, {106, 103}, {88, 119});
         }},
        {"drawn beside",
         [&] {
             drag(f, {260, 40}, {371, 222}, &view);
         }},
        {"moved in code to fractions", [&] { f.setPosition(230.5f, 60.75f); }},
        {"resized in code to fractions",
         [&] {
             f.setWidth(120.25f);
             allowed += SelectionFrame::paintedRegion(f.frameRect());
             f.setHeight(50.5f);
         }},
        {"the colour", [&] { f.setColor(Qt::blue); }},
    };
    QObject::connect(&f, &SelectionFrame::draggedByUser,
                     [&] { allowed += SelectionFrame::paintedRegion(f.frameRect()); });
    for (const Case& c : cases) {
        const std::string name = c.name + std::string(" at scale ") + std::to_string(ratio);
        const QRectF before = f.frameRect();
        allowed = SelectionFrame::paintedRegion(before);
        log.painted = QRegion();
        c.change();
        QTest::qWait(10);
        const QRectF after = f.frameRect();
        allowed += SelectionFrame::paintedRegion(after);
        EXPECT_FALSE(log.painted.isEmpty()) << name;
        EXPECT_TRUE((log.painted - allowed).isEmpty()) << name;
        // Inside the frame both before and after, clear of its edges, nothing is repainted.
        const QRect inside = (before & after).toAlignedRect().adjusted(8, 8, -8, -8);
        EXPECT_FALSE(log.painted.intersects(inside)) << name;
    }

    // The window's pixels as the last repaints left them against the window painted whole.
    QPaintDevice* buffer = view.backingStore()->paintDevice();
    ASSERT_EQ(buffer->devType(), QInternal::Image);
    const QImage shown = static_cast<QImage*>(buffer)->convertToFormat(QImage::Format_RGB32);
    const QImage whole = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), whole.size());
    EXPECT_TRUE(shown == whole) << "at scale " << ratio;
}

// At 150 % and 200 % a screen pixel is a fraction of a view unit. Qt rounds a widget's mouse
// positions to whole units on their way from the window; a drag still starts and ends on the
// screen pixel under the pointer, as the arrow keys reach every pixel.
TEST(SelectionFrame, DragsReachEveryScreenPixel) {
    test::testApplication();
    struct Case {
        const char* name;
        QPoint from, to;  // screen pixels of the window
        QRect want;       // the frame in screen pixels
        bool onFrame;
    } cases[] = {
        {"moved by its inside", {150, 130}, {155, 131}, {105, 81, 120, 100}, true},
        {"bottom-right grip", {220, 180}, {233, 187}, {100, 80, 133, 107}, true},
        {"top-left grip", {100, 80}, {87, 85}, {87, 85, 133, 95}, true},
        {"drawn beside", {251, 201}, {351, 275}, {251, 201, 100, 74}, false},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(400, 300);
        SelectionFrame f(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const double ratio = window.devicePixelRatioF();
        const std::string name = c.name + std::string(" at scale ") + std::to_string(ratio);
        f.setPosition(float(100 / ratio), float(80 / ratio));
        f.setWidth(float(120 / ratio));
        f.setHeight(float(100 / ratio));
        // As the platform hands them to the window: in view units, fractions kept.
        auto send = [&](QEvent::Type type, QPoint pixel, Qt::MouseButtons held) {
            const QPointF at = QPointF(pixel) / ratio;
            QMouseEvent e(type, at, at, window.mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
            QApplication::sendEvent(window.windowHandle(), &e);
        };
        send(QEvent::MouseButtonPress, c.from, Qt::LeftButton);
        EXPECT_EQ(f.isDragging(), c.onFrame) << name;
        send(QEvent::MouseMove, (c.from + c.to) / 2, Qt::LeftButton);
        send(QEvent::MouseMove, c.to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, c.to, Qt::NoButton);
        const QRectF r = f.frameRect();
        const QRectF pixels(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
        EXPECT_NEAR(pixels.x(), c.want.x(), 1e-3) << name;
        EXPECT_NEAR(pixels.y(), c.want.y(), 1e-3) << name;
        EXPECT_NEAR(pixels.width(), c.want.width(), 1e-3) << name;
        EXPECT_NEAR(pixels.height(), c.want.height(), 1e-3) << name;
    }
}

TEST(SelectionFrame, KeepsFloatPositionAndSize) {
    test::testApplication();
    QWidget parent;
    SelectionFrame f(&parent);
    f.setPosition(10.5f, 0.25f);
    f.setWidth(20.5f);
    f.setHeight(99.6f);
    EXPECT_EQ(f.frameRect(), QRectF(10.5, 0.25, 20.5, 99.6f));
}

}  // namespace
}  // namespace tessarin
