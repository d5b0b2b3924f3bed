// The selection frame under the mouse: moved by its inside, resized freely by its corners,
// drawn anew by a drag beside it, kept inside its bounds and never below the minimum size.
#include "widgets/selection_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <vector>

#include "test_application.h"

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
    // The frame at (100, 100), 70 x 70 on a 400 x 300 parent; its widget reaches 6 units
    // beyond the frame, so (95, 120) is on the frame's widget but beside the frame.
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
        {"on the frame's margin", {95, 120}, {20, 280}, true, {20, 120, 75, 160}, true},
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
