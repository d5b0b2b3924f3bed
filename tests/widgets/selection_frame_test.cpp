// The selection frame under the mouse: moved by its inside, resized freely by its corners,
// kept inside its bounds and never below the minimum size.
#include "widgets/selection_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "test_application.h"

namespace tessarin {
namespace {

// Drags from one point of the parent to another, in steps, as a user's mouse would.
void drag(SelectionFrame& f, QPoint from, QPoint to) {
    QTest::mousePress(&f, Qt::LeftButton, {}, from - f.pos());
    for (int i = 1; i <= 4; ++i) {
        // Positions are local to the frame, which moves under the mouse as it is dragged.
        const QPoint p = from + (to - from) * i / 4;
        const QPoint local = p - f.pos();
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(f.mapToGlobal(local)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f, &move);
    }
    QTest::mouseRelease(&f, Qt::LeftButton, {}, to - f.pos());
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
