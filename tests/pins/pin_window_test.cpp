// The pin on a real X server (Xvfb), read back from the screen: at 100 % its pixels are the
// pinned pixels exactly, at the device pixels they were pinned at, at the display scale the test
// runs at (QT_SCALE_FACTOR 1, 1.5 and 2 in three runs); enlarged, each pixel a sharp block; back
// at 100 %, exact again. And how it is handled: keys, mouse, wheel, menu, clipboard, save.
#include "pins/pin_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "pins/pin_board.h"
#include "pins/pin_rules.h"
#include "test_application.h"

namespace tessarin {
namespace {

// A one-pixel checkerboard over colour ramps: any resampling or shift changes pixels.
QImage patternPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool dark = (x + y) % 2 == 0;
            image.setPixel(
                x, y,
                dark ? qRgb(x * 2 % 256, 20, y * 3 % 256) : qRgb(255 - x % 64, 230, 250 - y % 50));
        }
    }
    return image;
}

const QColor kFrame(255, 0, 255);

// The whole screen as its device pixels.
QImage screenPixels() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The pin's window, drawn and shown on the X server.
void waitUntilShown(QWidget& window) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The X server has the pixels once the paint has been flushed and a round trip made.
    QTest::qWait(200);
}

// Where the picture is on the screen, in device pixels, from the window's own position.
QRect pictureOnScreen(const PinWindow& pin) {
    const double ratio = pin.devicePixelRatioF();
    const QPoint origin = pin.screen()->geometry().topLeft();
    const QPoint window = pin.geometry().topLeft() - origin;
    return pin.pictureDeviceRect().translated(qtDeviceLength(window.x(), ratio),
                                              qtDeviceLength(window.y(), ratio));
}

int differingPixels(const QImage& screen, QPoint at, const QImage& picture) {
    int differing = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (screen.pixel(at.x() + x, at.y() + y) != picture.pixel(x, y)) ++differing;
    return differing;
}

class PinWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::testApplication();
        ratio_ = QGuiApplication::primaryScreen()->devicePixelRatio();
        RecordProperty("devicePixelRatio", std::to_string(ratio_));
    }
    double ratio_ = 1;
    PinBoard board_;
};

TEST_F(PinWindowTest, ScreenShowsThePinnedPixelsWhereTheyWerePinned) {
    // Odd sizes and positions: at 1.5 neither is a whole number of view units.
    const QImage picture = patternPicture(101, 77);
    for (const QPoint at : {QPoint(37, 53), QPoint(400, 301), QPoint(1, 1)}) {
        const std::string name = "at " + std::to_string(at.x()) + "," + std::to_string(at.y());
        PinWindow* pin = board_.pinAt(picture, kFrame, QGuiApplication::primaryScreen(), at);
        waitUntilShown(*pin);
        EXPECT_DOUBLE_EQ(pin->devicePixelRatioF(), ratio_) << name;
        EXPECT_EQ(pictureOnScreen(*pin).topLeft(), at) << name;
        const QImage screen = screenPixels();
        ASSERT_EQ(screen.size(), QGuiApplication::primaryScreen()->geometry().size() * ratio_);
        EXPECT_EQ(differingPixels(screen, at, picture), 0) << name;
        // The border: frame colour on each side, just outside the picture.
        EXPECT_EQ(screen.pixel(at.x() - 1, at.y() + 5), kFrame.rgb()) << name;
        EXPECT_EQ(screen.pixel(at.x() + 5, at.y() - 1), kFrame.rgb()) << name;
        EXPECT_EQ(screen.pixel(at.x() + picture.width(), at.y() + 5), kFrame.rgb()) << name;
        EXPECT_EQ(screen.pixel(at.x() + 5, at.y() + picture.height()), kFrame.rgb()) << name;
        pin->close();
    }
}

TEST_F(PinWindowTest, EnlargedPixelsAreSharpBlocksAndBackAt100ItIsExact) {
    const QImage picture = patternPicture(60, 41);
    PinWindow* pin = board_.pinAt(picture, kFrame, QGuiApplication::primaryScreen(), {201, 150});
    waitUntilShown(*pin);
    const QPoint inside = pin->mapToGlobal(QPoint(10, 10));
    auto wheel = [&](int notches, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(10, 10), QPointF(inside), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pin, &event);
    };
    wheel(2, Qt::NoModifier);  // 1 -> 1.5 -> 2
    ASSERT_DOUBLE_EQ(pin->zoom(), 2);
    QTest::qWait(300);
    {
        const QImage screen = screenPixels();
        const QRect shown = pictureOnScreen(*pin);
        ASSERT_EQ(shown.size(), picture.size() * 2);
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (screen.pixel(shown.x() + x, shown.y() + y) != picture.pixel(x / 2, y / 2))
                    ++differing;
        EXPECT_EQ(differing, 0);
    }
    pin->resetZoom();
    EXPECT_DOUBLE_EQ(pin->zoom(), 1);
    QTest::qWait(300);
    const QRect shown = pictureOnScreen(*pin);
    EXPECT_EQ(shown.size(), picture.size());
    EXPECT_EQ(differingPixels(screenPixels(), shown.topLeft(), picture), 0);

    // Reduced below 100 % and the opacity with [Ctrl]: steps, held at their ends.
    wheel(-9, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(pin->zoom(), 0.25);
    EXPECT_EQ(pin->pictureDeviceRect().size(), QSize(15, 10));
    wheel(-3, Qt::ControlModifier);
    EXPECT_NEAR(pin->windowOpacity(), 0.7, 0.01);
    wheel(-20, Qt::ControlModifier);
    EXPECT_NEAR(pin->windowOpacity(), 0.2, 0.01);
    wheel(20, Qt::ControlModifier);
    EXPECT_NEAR(pin->windowOpacity(), 1.0, 0.01);
    EXPECT_DOUBLE_EQ(pin->zoom(), 0.25);  // [Ctrl]+wheel leaves the zoom alone
}

TEST_F(PinWindowTest, ZoomKeepsThePixelUnderThePointer) {
    const QImage picture = patternPicture(80, 60);
    PinWindow* pin = board_.pinAt(picture, kFrame, QGuiApplication::primaryScreen(), {300, 300});
    waitUntilShown(*pin);
    const QPoint anchor = pin->mapToGlobal(QPoint(20, 15));
    auto pixelUnder = [&] {
        const QPointF device = QPointF(anchor - pin->geometry().topLeft()) * ratio_;
        return ((device - QPointF(pin->pictureDeviceRect().topLeft())) / pin->zoom()).toPoint();
    };
    const QPoint before = pixelUnder();
    ASSERT_TRUE(pin->setZoomAround(4, anchor));
    EXPECT_LE((pixelUnder() - before).manhattanLength(), 1);
    // A window that would be too large: refused, nothing changes.
    PinWindow* large =
        board_.pinAt(patternPicture(3000, 20), kFrame, QGuiApplication::primaryScreen(), {0, 0});
    EXPECT_FALSE(large->setZoom(8));
    EXPECT_DOUBLE_EQ(large->zoom(), 1);
}

TEST_F(PinWindowTest, CtrlCCopiesTheExactPixels) {
    const QImage picture = patternPicture(33, 21);
    PinWindow* pin = board_.pinAt(picture, kFrame, QGuiApplication::primaryScreen(), {500, 40});
    waitUntilShown(*pin);
    pin->setZoom(3);  // the copy is the picture itself, not what the screen shows
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(pin, Qt::Key_C, Qt::ControlModifier);
    const QImage copied =
        QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied.size(), picture.size());
    EXPECT_TRUE(copied == picture);
    const QByteArray png = QGuiApplication::clipboard()->mimeData()->data("image/png");
    EXPECT_TRUE(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32) == picture);
}

TEST_F(PinWindowTest, EscAndDoubleClickCloseADragMovesIt) {
    PinWindow* pin =
        board_.pinAt(patternPicture(50, 50), kFrame, QGuiApplication::primaryScreen(), {90, 90});
    waitUntilShown(*pin);
    const QPoint start = pin->pos();
    QTest::mousePress(pin, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(pin, QPoint(40, 30));
    QTest::mouseRelease(pin, Qt::LeftButton, {}, QPoint(40, 30));
    // Without a window manager Qt has no desktop move; the pin moves itself.
    EXPECT_EQ(pin->pos() - start, QPoint(30, 20));
    EXPECT_EQ(board_.count(), 1);
    QTest::keyClick(pin, Qt::Key_Escape);
    EXPECT_EQ(board_.count(), 0);

    PinWindow* second =
        board_.pinAt(patternPicture(50, 50), kFrame, QGuiApplication::primaryScreen(), {90, 90});
    waitUntilShown(*second);
    QPointer<PinWindow> watch(second);
    QTest::mouseDClick(second, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(board_.count(), 0);
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());  // deleted, its picture with it
}

TEST_F(PinWindowTest, MenuOffersItsActionsAndClosesAllPins) {
    const QImage picture = patternPicture(40, 30);
    PinWindow* a = board_.pinAt(picture, kFrame, QGuiApplication::primaryScreen(), {10, 400});
    board_.pinAt(picture, kFrame, QGuiApplication::primaryScreen(), {100, 400});
    board_.pinAt(picture, kFrame, QGuiApplication::primaryScreen(), {200, 400});
    waitUntilShown(*a);
    EXPECT_EQ(board_.count(), 3);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), a->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(a, &event);
    QMenu* menu = a->contextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text();
    EXPECT_EQ(texts, QStringList({"コピー\tCtrl+C", "名前を付けて保存", "100% に戻す",
                                  "閉じる\tEsc", "すべてのピンを閉じる"}));
    EXPECT_FALSE(menu->findChild<QAction*>("pinActualSize")->isEnabled());  // at 100 % now
    menu->close();
    a->setZoom(2);
    QApplication::sendEvent(a, &event);
    QAction* actual = menu->findChild<QAction*>("pinActualSize");
    EXPECT_TRUE(actual->isEnabled());
    actual->trigger();
    EXPECT_DOUBLE_EQ(a->zoom(), 1);
    menu->close();
    menu->findChild<QAction*>("pinCloseAll")->trigger();
    EXPECT_EQ(board_.count(), 0);
}

TEST_F(PinWindowTest, BoardHidesShowsAndCountsItsPins) {
    const QImage picture = patternPicture(30, 20);
    QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(board_.pinAt(QImage(), kFrame, screen, {0, 0}), nullptr);  // nothing to show
    EXPECT_EQ(board_.pinInMiddle(QImage(), kFrame, screen), nullptr);
    std::vector<int> counts;
    QObject::connect(&board_, &PinBoard::countChanged, [&counts](int n) { counts.push_back(n); });
    PinWindow* a = board_.pinAt(picture, kFrame, screen, {10, 10});
    PinWindow* b = board_.pinAt(picture, kFrame, screen, {60, 10});
    board_.setPinsShown(false);
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    PinWindow* c = board_.pinAt(picture, kFrame, screen, {110, 10});  // made while hidden
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(board_.count(), 3);
    board_.setPinsShown(true);
    EXPECT_TRUE(a->isVisible() && b->isVisible() && c->isVisible());
    b->close();
    EXPECT_EQ(board_.pins(), QList<PinWindow*>({a, c}));
    board_.closeAll();
    EXPECT_EQ(board_.count(), 0);
    EXPECT_EQ(counts, std::vector<int>({1, 2, 3, 2, 1, 0}));
    // A board that goes (the program's end) deletes its pins at once, shown or hidden.
    QPointer<PinWindow> shown, hidden;
    {
        PinBoard board;
        shown = board.pinAt(picture, kFrame, screen, {10, 60});
        board.setPinsShown(false);
        hidden = board.pinAt(picture, kFrame, screen, {60, 60});
        ASSERT_FALSE(shown.isNull() || hidden.isNull());
    }
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(hidden.isNull());
}

TEST_F(PinWindowTest, SaveProposesATimeStampAndWritesThePixels) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage picture = patternPicture(45, 32);
    PinWindow* pin = board_.pinAt(picture, kFrame, QGuiApplication::primaryScreen(), {700, 500});
    waitUntilShown(*pin);
    pin->setZoom(2);  // saved as pinned, not as shown
    pin->saveWithDialog();
    QFileDialog* dialog = pin->saveDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->nameFilters(), QStringList({"jpeg(*.jpg)", "png(*.png)"}));
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/\\d{8}-\\d{6}\\.jpg$"))
                    .match(dialog->selectedFiles().first())
                    .hasMatch())
        << dialog->selectedFiles().first().toStdString();
    dialog->selectNameFilter(QStringLiteral("png(*.png)"));
    dialog->selectFile(dir.filePath(QStringLiteral("pin.png")));
    static_cast<QDialog*>(dialog)->accept();  // as its save button does
    const QImage saved(dir.filePath(QStringLiteral("pin.png")));
    EXPECT_TRUE(saved.convertToFormat(QImage::Format_RGB32) == picture);
    // Closing the pin while its dialog is open takes the dialog with it.
    pin->saveWithDialog();
    QPointer<QFileDialog> open(pin->saveDialog());
    board_.closeAll();
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull());
}

TEST_F(PinWindowTest, InTheMiddleOfTheScreenReducedWhenLarger) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize device = screen->geometry().size() * ratio_;
    struct Case {
        QSize picture;
        double zoom;
    } cases[] = {
        {{300, 200}, 1}, {device, 1}, {device * 1.5, 0.5}, {{device.width() * 5, 10}, 0.25}};
    for (const Case& c : cases) {
        const std::string name =
            std::to_string(c.picture.width()) + "x" + std::to_string(c.picture.height());
        PinWindow* pin = board_.pinInMiddle(patternPicture(c.picture.width(), c.picture.height()),
                                            kFrame, screen);
        EXPECT_DOUBLE_EQ(pin->zoom(), c.zoom) << name;
        const QRect shown = pictureOnScreen(*pin);
        if (shown.width() <= device.width()) {
            EXPECT_NEAR(shown.center().x(), device.width() / 2, 2) << name;
            EXPECT_NEAR(shown.center().y(), device.height() / 2, 2) << name;
        }
        pin->close();
    }
}

// Two monitors of different scales (QT_SCREEN_SCALE_FACTORS, see CMakeLists.txt): a pin placed
// on the second is exact there, and one dragged there from the first is laid out anew for its
// ratio and exact again.
TEST_F(PinWindowTest, FollowsToAScreenOfAnotherScale) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2 || screens[0]->devicePixelRatio() == screens[1]->devicePixelRatio())
        GTEST_SKIP() << "needs two monitors of different scales";
    QScreen* second = screens[1];
    const double ratio = second->devicePixelRatio();
    RecordProperty("secondRatio", std::to_string(ratio));
    auto shownOnSecond = [&](const PinWindow& pin) {
        const QImage screen = second->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(screen.size(), second->geometry().size() * ratio);
        const QPoint window = pin.geometry().topLeft() - second->geometry().topLeft();
        return pin.pictureDeviceRect().translated(qtDeviceLength(window.x(), ratio),
                                                  qtDeviceLength(window.y(), ratio));
    };
    const QImage picture = patternPicture(101, 77);

    PinWindow* placed = board_.pinAt(picture, kFrame, second, {301, 167});
    waitUntilShown(*placed);
    EXPECT_DOUBLE_EQ(placed->devicePixelRatioF(), ratio);
    const QRect at = shownOnSecond(*placed);
    EXPECT_EQ(at.topLeft(), QPoint(301, 167));
    EXPECT_EQ(differingPixels(second->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32),
                              at.topLeft(), picture),
              0);
    placed->close();

    PinWindow* moved = board_.pinAt(picture, kFrame, screens[0], {50, 60});
    waitUntilShown(*moved);
    EXPECT_DOUBLE_EQ(moved->layoutRatio(), screens[0]->devicePixelRatio());
    moved->move(second->geometry().topLeft() + QPoint(80, 90));
    QTest::qWait(500);
    EXPECT_EQ(moved->screen(), second);
    EXPECT_DOUBLE_EQ(moved->layoutRatio(), ratio);
    EXPECT_DOUBLE_EQ(moved->devicePixelRatioF(), ratio);
    // Found by its border: right after a move across screens of different scales Qt 6.4 may
    // report the window's position in the old screen's units for a while.
    const QImage screen = second->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    QPoint corner(-1, -1);
    for (int y = 0; y < screen.height() && corner.x() < 0; ++y)
        for (int x = 0; x < screen.width() && corner.x() < 0; ++x)
            if (screen.pixel(x, y) == kFrame.rgb()) corner = {x, y};
    ASSERT_GE(corner.x(), 0) << "no pin on the second screen";
    EXPECT_EQ(moved->pictureDeviceRect(), QRect(QPoint(1, 1), picture.size()));
    EXPECT_EQ(differingPixels(screen, corner + QPoint(1, 1), picture), 0);
}

}  // namespace
}  // namespace tessarin
