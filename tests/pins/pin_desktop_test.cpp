// The pin under a real window manager (openbox, xfwm4, kwin_x11, mutter --x11 on Xvfb; see
// CMakeLists.txt): it stays above a window opened after it, stays on screen when the tool bar is
// minimised, and answers the real pointer and keyboard (xdotool): a click gives it the keyboard
// so [Esc] closes it, a drag moves it, a double click closes it.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <string>

#include "pins/pin_board.h"
#include "pins/pin_window.h"
#include "test_application.h"

namespace tessarin {
namespace {

QImage patternPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(x % 256, 40, y % 256) : qRgb(250, 250, 0));
    return image;
}

void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs xdotool while this program's event loop goes on (the pin answers meanwhile).
void xdotool(const QStringList& args) {
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    process.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(process.waitForStarted()) << "xdotool is needed";
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    waitMs(300);
}

// How many of the picture's pixels the screen shows where the pin has it, once they are all
// there or after three seconds (a window manager under load takes its time to restack).
int pixelsShown(const PinWindow& pin, const QImage& picture) {
    int same = 0;
    for (int attempt = 0; attempt < 30; ++attempt) {
        const QImage screen =
            QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
                QImage::Format_RGB32);
        const QPoint at = pin.geometry().topLeft() + pin.pictureDeviceRect().topLeft();
        same = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (screen.pixel(at.x() + x, at.y() + y) == picture.pixel(x, y)) ++same;
        if (same == picture.width() * picture.height()) break;
        waitMs(100);
    }
    return same;
}

int allPixels(const QImage& picture) {
    return picture.width() * picture.height();
}

class Plain : public QWidget {
  public:
    explicit Plain(QColor color, Qt::WindowFlags flags = {}) : QWidget(nullptr, flags), c_(color) {}

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), c_); }

  private:
    QColor c_;
};

class PinDesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::testApplication();
        RecordProperty("windowManager", qgetenv("TESSARIN_WINDOW_MANAGER").toStdString());
    }
    PinWindow* showPin(const QImage& picture, QPoint at) {
        PinWindow* pin = board_.pinAt(picture, Qt::red, QGuiApplication::primaryScreen(), at);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pin));
        waitMs(500);
        return pin;
    }
    PinBoard board_;
};

TEST_F(PinDesktopTest, StaysAboveAWindowOpenedAfterItAndWhenTheToolBarIsMinimised) {
    Plain toolBar(Qt::darkGray, Qt::WindowStaysOnTopHint);
    toolBar.setGeometry(1500, 100, 150, 60);
    toolBar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toolBar));
    const QImage picture = patternPicture(160, 120);
    PinWindow* pin = showPin(picture, {300, 250});
    EXPECT_EQ(pixelsShown(*pin, picture), allPixels(picture));

    Plain other(Qt::green);
    other.setGeometry(200, 150, 700, 600);
    other.show();
    other.raise();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    waitMs(800);
    EXPECT_EQ(pixelsShown(*pin, picture), allPixels(picture)) << "a window opened after it";

    toolBar.showMinimized();
    waitMs(800);
    EXPECT_TRUE(pin->isVisible());
    EXPECT_FALSE(pin->windowHandle()->windowStates() & Qt::WindowMinimized);
    EXPECT_EQ(pixelsShown(*pin, picture), allPixels(picture)) << "tool bar minimised";
    toolBar.showNormal();
    waitMs(300);
    EXPECT_EQ(board_.count(), 1);
}

TEST_F(PinDesktopTest, TheRealPointerAndKeyboard) {
    const QImage picture = patternPicture(120, 90);
    PinWindow* pin = showPin(picture, {400, 300});
    const QPoint start = pin->geometry().topLeft();
    const QPoint grip = start + QPoint(30, 30);
    // A drag moves it, by the window manager's move or its own.
    xdotool({"mousemove", QString::number(grip.x()), QString::number(grip.y()), "mousedown", "1"});
    for (int step = 1; step <= 10; ++step) {
        xdotool({"mousemove", QString::number(grip.x() + step * 12),
                 QString::number(grip.y() + step * 8)});
    }
    xdotool({"mouseup", "1"});
    waitMs(500);
    const QPoint moved = pin->geometry().topLeft() - start;
    EXPECT_NEAR(moved.x(), 120, 2);
    EXPECT_NEAR(moved.y(), 80, 2);
    EXPECT_EQ(pixelsShown(*pin, picture), allPixels(picture)) << "after the drag";

    // A click gives it the keyboard; [Ctrl]+[C] copies, [Esc] closes.
    const QPoint inside = pin->geometry().topLeft() + QPoint(20, 20);
    xdotool({"mousemove", QString::number(inside.x()), QString::number(inside.y()), "click", "1"});
    waitMs(300);
    xdotool({"key", "Escape"});
    waitMs(300);
    EXPECT_EQ(board_.count(), 0) << "[Esc] after a click";

    // A double click closes it.
    PinWindow* second = showPin(picture, {600, 300});
    const QPoint in2 = second->geometry().topLeft() + QPoint(20, 20);
    xdotool({"mousemove", QString::number(in2.x()), QString::number(in2.y()), "click", "--repeat",
             "2", "--delay", "80", "1"});
    EXPECT_EQ(board_.count(), 0) << "double click";
}

}  // namespace
}  // namespace tessarin
