// Capture mode's framing helpers in the main window, offscreen over a scripted capture back-end
// and a scripted window list: a click frames the window under it, [R] puts the last region
// back after a restart, and the loupe shows the right pixels while it is never in a copy.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "capture/fakes/fake_graphics_api.h"
#include "main_window/framing_rules.h"
#include "main_window/main_window.h"
#include "platform/fake_key_state.h"
#include "settings/framing_settings.h"
#include "test_application.h"
#include "widgets/fit_image_view.h"
#include "widgets/loupe.h"
#include "widgets/rect_outline.h"
#include "widgets/selection_frame.h"

namespace tessarin {
namespace {

namespace fs = std::filesystem;
using testing::FakeFrame;
using testing::FakeGraphicsApi;
using testing::patternPixel;

class ScriptedWindows : public WindowList {
  public:
    std::vector<DesktopRect> topLevelWindows(std::uintptr_t ownWindow) override {
        askedOwn = ownWindow;
        askedOn = QThread::currentThread();
        const std::vector<DesktopRect> list = windows;
        // A display server slow to answer: the answer waits until the test lets it go (at most
        // 10 s, so that a program that asks on its own thread fails instead of hanging).
        if (slow) answer.tryAcquire(1, 10000);
        return list;
    }
    std::vector<DesktopRect> windows;  // desktop pixels, topmost first
    std::atomic<std::uintptr_t> askedOwn = 0;
    std::atomic<QThread*> askedOn = nullptr;
    std::atomic<bool> slow = false;
    QSemaphore answer;
};

// The scale is picture pixels per view unit, as at a display scale of 100, 150 or 200 %.
class FramingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::testApplication();
        settingsFile_ =
            fs::path(QCoreApplication::applicationDirPath().toStdU16String()) / "Tessarin.ini";
        fs::remove_all(settingsFile_);
        makeForm();
    }

    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != form_.get() && w->isVisible()) w->close();
        form_->hide();
        theMainWindow = nullptr;
        form_.reset();
        fs::remove_all(settingsFile_);
        magnifierMode = MagnifierMode::WhileDragging;
        lastRegion.reset();
    }

    // A new main window, as at a start of the program: it reads the settings file.
    void makeForm() {
        if (form_) form_->hide();
        theMainWindow = nullptr;
        form_.reset();
        form_ = std::make_unique<MainWindow>();
        theMainWindow = form_.get();
        form_->setCaptureFactory([this](int monitor, const DesktopRect& rect, CaptureUse) {
            auto api = std::make_unique<FakeGraphicsApi>(state_);
            api->outputs = {rect};
            api->frames = {frame_};
            return std::make_unique<DesktopDuplication>(std::move(api), monitor, rect);
        });
        form_->setKeyState(std::make_unique<FakeKeyState>());
        auto windows = std::make_unique<ScriptedWindows>();
        windows_ = windows.get();
        form_->setWindowList(std::move(windows));
        form_->keyPollTimer->stop();
        form_->show();
        form_->warmUpTimer->stop();
        QTest::qWait(20);
    }

    QSize screenSize() const { return QGuiApplication::primaryScreen()->geometry().size(); }

    // Capture mode over a picture `scale` times the screen's size; the frame starts at
    // (55, 45), 70 x 70 units.
    void enter(double scale, std::uint32_t seed) {
        scale_ = scale;
        seed_ = seed;
        frame_.width = int(screenSize().width() * scale);
        frame_.height = int(screenSize().height() * scale);
        frame_.seed = seed;
        form_->move(40, 30);
        form_->captureButtonClicked();
        ASSERT_TRUE(form_->captureTimer->isActive());
        form_->captureTick();
        ASSERT_TRUE(form_->isVisible());
        QTRY_VERIFY(!form_->pictureWindowsPending());
    }

    // The middle of a picture rectangle, in the picture view's units.
    QPointF middleOf(const CropRect& r) const {
        return {(r.left + r.width / 2.0) / scale_, (r.top + r.height / 2.0) / scale_};
    }

    void mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void hover(QPointF at) { mouse(form_->pictureView, QEvent::MouseMove, at, Qt::NoButton); }
    void click(QPointF at) {
        mouse(form_->pictureView, QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(form_->pictureView, QEvent::MouseButtonRelease, at, Qt::NoButton);
    }

    // The frame's rectangle in picture pixels (the picture fills the view from its corner).
    CropRect frameCrop() const {
        const QRectF f = form_->selectionFrame->frameRect();
        return cropRectangle(f.x(), f.y(), f.width(), f.height(), scale_, scale_);
    }

    // [F1] puts exactly the picture's pixels of `want` on the clipboard.
    void expectCopied(const CropRect& want, const std::string& name) {
        QTest::keyClick(form_.get(), Qt::Key_F1);
        const QImage clip = QGuiApplication::clipboard()->image();
        ASSERT_EQ(clip.size(), QSize(want.width, want.height)) << name;
        int wrong = 0;
        for (int y = 0; y < want.height; ++y)
            for (int x = 0; x < want.width; ++x)
                wrong += (clip.pixel(x, y) & 0xFFFFFF) !=
                         (patternPixel(seed_, want.left + x, want.top + y) & 0xFFFFFF);
        EXPECT_EQ(wrong, 0) << name;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != form_.get() && w->isVisible()) w->close();
    }

    fs::path settingsFile_;
    std::shared_ptr<testing::FakeState> state_ = std::make_shared<testing::FakeState>();
    FakeFrame frame_;
    std::unique_ptr<MainWindow> form_;
    ScriptedWindows* windows_ = nullptr;
    double scale_ = 1;
    std::uint32_t seed_ = 1;
};

TEST_F(FramingTest, ClickBesideTheFrameFramesTheWindowUnderItExactly) {
    for (const double scale : {1.0, 1.5, 2.0}) {
        const auto px = [scale](double units) { return int(units * scale) + 1; };
        scale_ = scale;
        const int pw = int(screenSize().width() * scale);
        // Topmost first: a window inside a larger one, the larger one, a window smaller than
        // the frame's minimum, and one that hangs over the monitor's right edge.
        const CropRect top{px(300), px(200), 157, 101};
        const CropRect large{px(200), px(150), 401, 301};
        const CropRect tiny{px(120), px(400), 5, 3};
        const CropRect edge{pw - 40, px(20), 500, 101};
        windows_->windows = {{top.left, top.top, top.width, top.height},
                             {large.left, large.top, large.width, large.height},
                             {tiny.left, tiny.top, tiny.width, tiny.height},
                             {edge.left, edge.top, edge.width, edge.height}};
        const int minimum = minimumPixels(SelectionFrame::kMinimumSize, scale);
        const CropRect edgeShown{edge.left, edge.top, pw - edge.left, edge.height};
        struct Case {
            const char* name;
            CropRect shown;  // the window as the monitor shows it
            QPointF at;      // where the pointer hovers and clicks
            CropRect want;   // the frame after the click
        } cases[] = {
            {"the window under the pointer", large,
             QPointF((large.left + 20) / scale, (large.top + 20) / scale), large},
            {"the topmost of two", top, middleOf(top), top},
            {"a small window gives the minimum frame",
             tiny,
             middleOf(tiny),
             {tiny.left, tiny.top, minimum, minimum}},
            {"a window over the edge is cut to the monitor", edgeShown, middleOf(edgeShown),
             edgeShown},
        };
        for (const Case& c : cases) {
            const std::string name = c.name + std::string(" at scale ") + std::to_string(scale);
            enter(scale, 21);
            EXPECT_EQ(windows_->askedOwn, std::uintptr_t(form_->winId())) << name;
            hover(c.at);
            // The window's outline shows while the pointer is over it.
            ASSERT_TRUE(form_->windowOutline->isVisible()) << name;
            const QRect outline = form_->windowOutline->rect();
            EXPECT_LE(std::abs(outline.left() - c.shown.left / scale), 1.0) << name;
            EXPECT_LE(std::abs(outline.top() - c.shown.top / scale), 1.0) << name;
            EXPECT_LE(std::abs(outline.right() + 1 - (c.shown.left + c.shown.width) / scale), 1.0)
                << name;
            click(c.at);
            EXPECT_FALSE(form_->windowOutline->isVisible()) << name;
            EXPECT_EQ(frameCrop(), c.want) << name;
            expectCopied(c.want, name);
            QTest::keyClick(form_.get(), Qt::Key_Escape);
        }
    }
}

TEST_F(FramingTest, WindowListIsAskedOffTheProgramsThread) {
    // A display server slow with the window list holds up neither the picture nor the keys;
    // the click frames the window once the list has come.
    const CropRect window{400, 300, 200, 150};
    windows_->windows = {{window.left, window.top, window.width, window.height}};
    windows_->slow = true;
    frame_.width = screenSize().width();
    frame_.height = screenSize().height();
    frame_.seed = seed_ = 9;
    scale_ = 1.0;
    form_->captureButtonClicked();
    form_->captureTick();
    EXPECT_TRUE(form_->pictureView->pictureShown()) << "the picture waited for the window list";
    EXPECT_TRUE(form_->pictureWindowsPending());
    windows_->answer.release();
    QTRY_VERIFY(!form_->pictureWindowsPending());
    EXPECT_NE(windows_->askedOn.load(), QThread::currentThread());
    EXPECT_EQ(windows_->askedOwn.load(), std::uintptr_t(form_->winId()));
    click(middleOf(window));
    EXPECT_EQ(frameCrop(), window);

    // An answer that comes after its capture mode has ended is not taken for the next one's.
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    form_->captureButtonClicked();
    form_->captureTick();  // its list, with the window, waits
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    windows_->windows = {};
    form_->captureButtonClicked();
    form_->captureTick();  // its list, with no window, comes after the first one's
    const CropRect start = frameCrop();
    windows_->answer.release(2);
    QTRY_VERIFY(!form_->pictureWindowsPending());
    click(middleOf(window));
    EXPECT_EQ(frameCrop(), start) << "the list of an earlier capture framed a window";
}

TEST_F(FramingTest, NoWindowThereOrADragLeavesTheFrameAlone) {
    windows_->windows = {{400, 300, 200, 150}};
    enter(1.0, 5);
    const CropRect start = frameCrop();
    hover(QPointF(700, 50));
    EXPECT_FALSE(form_->windowOutline->isVisible());
    click(QPointF(700, 50));
    EXPECT_EQ(frameCrop(), start) << "a click where no window is";

    // A drag that starts on a window draws a frame, as always.
    mouse(form_->pictureView, QEvent::MouseButtonPress, QPointF(450, 350), Qt::LeftButton);
    mouse(form_->pictureView, QEvent::MouseMove, QPointF(500, 380), Qt::LeftButton);
    EXPECT_FALSE(form_->windowOutline->isVisible()) << "no outline while dragging";
    mouse(form_->pictureView, QEvent::MouseButtonRelease, QPointF(520, 400), Qt::NoButton);
    EXPECT_EQ(frameCrop(), (CropRect{450, 350, 70, 50}));

    // Over the frame itself, no window is outlined.
    hover(QPointF(480, 370));
    EXPECT_FALSE(form_->windowOutline->isVisible());
}

TEST_F(FramingTest, LoupeShowsThePixelsUnderThePointerAndIsNeverCopied) {
    for (const double scale : {1.0, 1.5, 2.0}) {
        const std::string name = "at scale " + std::to_string(scale);
        enter(scale, 33);
        SelectionFrame* frame = form_->selectionFrame;
        Loupe* loupe = form_->loupe;
        EXPECT_FALSE(loupe->isVisible()) << name;
        hover(QPointF(300, 300));
        EXPECT_FALSE(loupe->isVisible()) << "no loupe without a button, " << name;

        // Pressed on the frame's inside and dragged: the loupe shows the pixel under the pointer.
        const QPointF press(90.5, 80.25);
        mouse(frame, QEvent::MouseButtonPress, press - frame->pos(), Qt::LeftButton);
        ASSERT_TRUE(loupe->isVisible()) << name;
        for (const QPointF to : {QPointF(95.5, 84.25), QPointF(101.75, 87.5)}) {
            mouse(frame, QEvent::MouseMove, to - frame->pos(), Qt::LeftButton);
            const QPoint pixel(int(to.x() * scale + 1e-6), int(to.y() * scale + 1e-6));
            EXPECT_EQ(loupe->pixel(), pixel) << name;
            EXPECT_EQ(loupe->coordinatesText(),
                      QStringLiteral("%1, %2").arg(pixel.x()).arg(pixel.y()))
                << name;
            EXPECT_EQ(
                loupe->colourText(),
                QStringLiteral("#%1")
                    .arg(patternPixel(33, pixel.x(), pixel.y()) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                    .toUpper())
                << name;
            // Inside the screen, clear of the pointer.
            EXPECT_TRUE(form_->pictureView->rect().contains(loupe->geometry())) << name;
            EXPECT_FALSE(QRectF(loupe->geometry()).contains(to)) << name;
        }
        // Over the frame while the button is held: the copy is the picture's pixels only.
        ASSERT_TRUE(loupe->geometry().intersects(frame->frameRect().toAlignedRect())) << name;
        const QRectF f = frame->frameRect();
        expectCopied(cropRectangle(f.x(), f.y(), f.width(), f.height(), scale, scale), name);
        mouse(frame, QEvent::MouseButtonRelease, QPointF(101.75, 87.5) - frame->pos(),
              Qt::NoButton);
        EXPECT_FALSE(loupe->isVisible()) << "hidden at the release, " << name;

        // [M]: shown all the time, then back to while dragging.
        QTest::keyClick(form_.get(), Qt::Key_M);
        EXPECT_EQ(magnifierMode, MagnifierMode::Always);
        hover(QPointF(300, 300));
        EXPECT_TRUE(loupe->isVisible()) << name;
        QTest::keyClick(form_.get(), Qt::Key_M);
        EXPECT_EQ(magnifierMode, MagnifierMode::WhileDragging);
        EXPECT_FALSE(loupe->isVisible()) << name;
        QTest::keyClick(form_.get(), Qt::Key_Escape);
        EXPECT_FALSE(loupe->isVisible()) << name;
    }
}

TEST_F(FramingTest, LastRegionAndMagnifierChoiceComeBackAfterARestart) {
    enter(1.5, 8);
    Q_EMIT form_->contextMenu->aboutToShow();
    EXPECT_FALSE(form_->lastRegionAction->isEnabled()) << "nothing copied yet";
    // A frame drawn near the bottom-right corner, copied, and the loupe kept shown.
    mouse(form_->pictureView, QEvent::MouseButtonPress, QPointF(650, 450), Qt::LeftButton);
    mouse(form_->pictureView, QEvent::MouseMove, QPointF(700, 500), Qt::LeftButton);
    mouse(form_->pictureView, QEvent::MouseButtonRelease, QPointF(761, 533), Qt::NoButton);
    const CropRect region = frameCrop();
    expectCopied(region, "drawn frame");
    QTest::keyClick(form_.get(), Qt::Key_M);
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    form_->closeButtonClicked();  // writes the settings file

    lastRegion.reset();
    magnifierMode = MagnifierMode::WhileDragging;
    makeForm();
    EXPECT_EQ(magnifierMode, MagnifierMode::Always);
    enter(1.5, 9);
    Q_EMIT form_->contextMenu->aboutToShow();
    EXPECT_TRUE(form_->lastRegionAction->isEnabled());
    EXPECT_TRUE(form_->loupeAlwaysAction->isChecked());
    QTest::keyClick(form_.get(), Qt::Key_R);
    EXPECT_EQ(frameCrop(), region);
    expectCopied(region, "[R] after a restart");
    QTest::keyClick(form_.get(), Qt::Key_Escape);

    // On a smaller picture the region is cut to it, never below the minimum.
    enter(1.0, 9);
    form_->lastRegionAction->trigger();
    const QSize picture = screenSize();
    EXPECT_EQ(frameCrop(), fitToPicture(region, picture.width(), picture.height(), 15, 15));
}

TEST_F(FramingTest, HelperKeysDoNothingOutsideCaptureMode) {
    lastRegion = StoredRegion{10, 10, 100, 100};
    QTest::keyClick(form_.get(), Qt::Key_R);
    QTest::keyClick(form_.get(), Qt::Key_M);
    EXPECT_EQ(magnifierMode, MagnifierMode::WhileDragging);
    EXPECT_FALSE(form_->selectionFrame->isVisible());
    EXPECT_EQ(form_->selectionFrame->frameRect(), QRectF(15, 15, 70, 70));
}

}  // namespace
}  // namespace tessarin
