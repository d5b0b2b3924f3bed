// The main window offscreen: its start-up state, capture mode over a scripted capture back-end,
// the keys of each state, the frame by keys and by drawing with its size label, the region
// export with its marks, pins, the colour and the text copied as text, the warm-up before the
// first capture, the shortcut poll and closing.
#include "main_window/main_window.h"
#include "text_recognition/text_recognizer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "capture/fakes/fake_graphics_api.h"
#include "english_interface.h"
#include "pins/pin_board.h"
#include "pins/pin_window.h"
#include "platform/fake_key_state.h"
#include "test_application.h"
#include "widgets/fit_image_view.h"
#include "widgets/selection_frame.h"

namespace tessarin {
namespace {

namespace fs = std::filesystem;
using testing::FakeFrame;
using testing::FakeGraphicsApi;
using testing::FakeState;
using testing::patternPixel;

// How the scripted back-end behaves for the next capture objects.
struct Script {
    std::shared_ptr<FakeState> state = std::make_shared<FakeState>();
    std::deque<FakeFrame> frames;
    std::map<FakeGraphicsApi::Step, GraphicsResult> failAlways;
    int created = 0;
    DesktopRect lastRect;
    CaptureUse lastUse = CaptureUse::Capture;
};

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::testApplication();
        settingsFile_ =
            fs::path(QCoreApplication::applicationDirPath().toStdU16String()) / "Tessarin.ini";
        fs::remove_all(settingsFile_);
        form_ = std::make_unique<MainWindow>();
        theMainWindow = form_.get();
        form_->setCaptureFactory(
            [s = script_](int monitor, const DesktopRect& rect, CaptureUse use) {
                auto api = std::make_unique<FakeGraphicsApi>(s->state);
                api->outputs = {rect};
                api->frames = s->frames;
                api->failAlways = s->failAlways;
                ++s->created;
                s->lastRect = rect;
                s->lastUse = use;
                return std::make_unique<DesktopDuplication>(std::move(api), monitor, rect);
            });
        auto keys = std::make_unique<FakeKeyState>();
        keys_ = keys.get();
        form_->setKeyState(std::move(keys));
        form_->keyPollTimer->stop();  // the tests run the ticks themselves
        form_->show();
        warmUpArmed_ = form_->warmUpTimer->isActive();
        form_->warmUpTimer->stop();  // and the warm-up
        QTest::qWait(20);
    }

    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != form_.get() && w->isVisible()) w->close();
        }
        form_->hide();
        theMainWindow = nullptr;
        form_.reset();
        fs::remove_all(settingsFile_);
    }

    // A whole-screen frame; scale is picture pixels per window unit.
    FakeFrame screenFrame(double scale = 1.0, std::uint32_t seed = 7) const {
        const QSize s = QGuiApplication::primaryScreen()->geometry().size();
        FakeFrame f;
        f.width = int(s.width() * scale);
        f.height = int(s.height() * scale);
        f.seed = seed;
        return f;
    }

    void enterAndShow() {
        form_->captureButtonClicked();
        ASSERT_TRUE(form_->captureTimer->isActive());
        form_->captureTick();
        ASSERT_TRUE(form_->isVisible());
    }

    void expectToolBarState() {
        EXPECT_FALSE(theMainWindow->inCaptureMode());
        EXPECT_TRUE(form_->isVisible());
        EXPECT_FALSE(form_->isFullScreen());
        EXPECT_EQ(form_->frameGeometry().size(), QSize(150, 60));
        EXPECT_TRUE(form_->buttonPanel->isVisible());
        EXPECT_FALSE(form_->markerPanel->isVisible());
        EXPECT_FALSE(form_->selectionFrame->isVisible());
        EXPECT_EQ(form_->selectionFrame->frameRect(), QRectF(15, 15, 70, 70));
        EXPECT_FALSE(form_->captureTimer->isActive());
    }

    // The visible, parentless message box with this object name, if any.
    QMessageBox* messageBox(const char* name) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible() && box->objectName() == QLatin1String(name)) return box;
        }
        return nullptr;
    }

    fs::path settingsFile_;
    std::shared_ptr<Script> script_ = std::make_shared<Script>();
    std::unique_ptr<MainWindow> form_;
    FakeKeyState* keys_ = nullptr;
    bool warmUpArmed_ = false;
};

TEST_F(MainWindowTest, StartsAsTheToolBar) {
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("Tessarin"));
    expectToolBarState();
    EXPECT_TRUE(form_->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form_->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form_->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(frameColour, kDefaultFrameColour);
    // Black until the About window gives the frame its stored colour.
    EXPECT_EQ(form_->selectionFrame->color().rgba(), 0xFF000000u);
    EXPECT_EQ(form_->keyPollTimer->interval(), 20);
    EXPECT_EQ(form_->captureTimer->interval(), 200);
    EXPECT_TRUE(form_->cropBitmap.isNull());
    EXPECT_EQ(form_->currentCapture, nullptr);

    const std::pair<QWidget*, QString> hints[] = {
        {form_->buttonPanel, QStringLiteral("キャプチャーモード時は、[Esc]:メインフォームに戻る, "
                                            "[F1]:クリップボードにコピー, [F2]:ファイルに保存")},
        {form_->captureButton, QStringLiteral("画面キャプチャーモード [Ctrl]+[Alt]+[G]")},
        {form_->aboutButton, QStringLiteral("About")},
        {form_->minimiseButton, QStringLiteral("最小化 [Ctrl]+[Alt]+[S]")},
        {form_->closeButton, QStringLiteral("Tessarinを閉じる [Ctrl]+[Alt]+[X]")},
    };
    for (const auto& [w, hint] : hints)
        EXPECT_EQ(w->toolTip(), hint) << w->objectName().toStdString();
    int x = 0;
    for (QPushButton* b :
         {form_->captureButton, form_->aboutButton, form_->minimiseButton, form_->closeButton}) {
        EXPECT_EQ(b->geometry(), QRect(x, 0, 20, 20));
        x += 20;
    }
    // The five items, then the framing helpers', the pin's, the mark-up's and the text's items
    // after a separator, each with its key.
    QStringList items;
    for (QAction* a : form_->contextMenu->actions()) items << a->text();
    QStringList want{QStringLiteral("クリップボードへコピー"),
                     QStringLiteral("ファイルへ保存"),
                     QStringLiteral("枠色変更"),
                     QStringLiteral("----------"),
                     QStringLiteral("メインフォームに戻る"),
                     QString(),
                     QStringLiteral("前回の範囲を選択\tR"),
                     QStringLiteral("拡大鏡を常に表示\tM"),
                     QStringLiteral("画面にピン留め\tF3"),
                     QStringLiteral("マークアップ")};
    // Text is read where the program has the engine (not in the Windows build).
    if (textRecognitionAvailable()) want << QStringLiteral("文字をコピー\tF4");
    want << QStringLiteral("ポインターの色をコピー\tI");
    EXPECT_EQ(items, want);
    EXPECT_TRUE(form_->contextMenu->actions()[5]->isSeparator());
}

TEST_F(MainWindowTest, CaptureShowsTheFrozenPictureAndF1CopiesTheFrame) {
    script_->frames = {screenFrame()};
    form_->move(100, 50);
    form_->captureButtonClicked();
    // Waiting for the tick: hidden, frame placed, capture object made for the chosen display.
    EXPECT_TRUE(theMainWindow->inCaptureMode());
    EXPECT_FALSE(form_->isVisible());
    EXPECT_TRUE(form_->captureTimer->isActive());
    EXPECT_EQ(form_->selectionFrame->frameRect(), QRectF(115, 65, 70, 70));
    EXPECT_EQ(theMainWindow->captureMonitor(), 0);
    EXPECT_EQ(script_->created, 1);

    form_->captureTick();
    EXPECT_FALSE(form_->captureTimer->isActive());
    EXPECT_TRUE(form_->isVisible());
    EXPECT_TRUE(form_->isFullScreen());
    EXPECT_FALSE(form_->buttonPanel->isVisible());
    EXPECT_TRUE(form_->markerPanel->isVisible());
    EXPECT_TRUE(form_->selectionFrame->isVisible());
    const QImage& picture = form_->pictureView->picture();
    ASSERT_EQ(picture.size(), QSize(screenFrame().width, screenFrame().height));
    EXPECT_EQ(picture.pixel(3, 5), patternPixel(7, 3, 5) | 0xFF000000u);

    QTest::keyClick(form_.get(), Qt::Key_F1);
    const QImage clip = QGuiApplication::clipboard()->image();
    ASSERT_EQ(clip.size(), QSize(70, 70));
    for (int y = 0; y < 70; y += 7)
        for (int x = 0; x < 70; x += 7)
            ASSERT_EQ(clip.pixel(x, y) & 0xFFFFFF, patternPixel(7, 115 + x, 65 + y) & 0xFFFFFF);
    ASSERT_NE(messageBox("copiedMessage"), nullptr);
    EXPECT_EQ(messageBox("copiedMessage")->text(),
              QStringLiteral("クリップボードにコピーしました"));
    EXPECT_EQ(form_->cropBitmap.size(), QSize(70, 70));
    QTest::keyClick(messageBox("copiedMessage"), Qt::Key_Return);
    EXPECT_EQ(messageBox("copiedMessage"), nullptr);

    // The marker trails the pointer, 20 units right of and below it.
    QCursor::setPos(300, 200);
    form_->keyPollTick();
    EXPECT_EQ(form_->markerPanel->pos(), QCursor::pos() + QPoint(20, 20));

    QTest::keyClick(form_.get(), Qt::Key_Escape);
    expectToolBarState();
    // The picture is grey now, its size kept, without a copy of the frame.
    EXPECT_TRUE(form_->pictureView->isSolidFill());
    EXPECT_EQ(form_->pictureView->solidColor(), 0xFF404040u);
    EXPECT_EQ(form_->pictureView->pictureSize(), QSize(screenFrame().width, screenFrame().height));
    // The capture object outlives the return and is replaced at the next entry.
    EXPECT_NE(form_->currentCapture, nullptr);
}

// Mouse events as the platform hands them to the full-screen window, in window units (picture
// pixels at scale 1): the mark-up layer on top takes them while a tool is chosen.
void sendMouse(QWindow* window, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    QMouseEvent e(type, at, at, QPointF(window->mapToGlobal(at.toPoint())),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(window, &e);
}

void dragOn(QWindow* window, QPointF from, QPointF to) {
    sendMouse(window, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        sendMouse(window, QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
    sendMouse(window, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// How many pixels of `image` differ from `want` of their place on the screen (`origin` is the
// screen pixel of the image's top-left corner); the first one is described in `first`.
int differingPixels(const QImage& image, QPoint origin, const std::function<QRgb(QPoint)>& want,
                    std::string& first) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QPoint at = origin + QPoint(x, y);
            const QRgb got = image.pixel(x, y) | 0xFF000000u;
            const QRgb expected = want(at) | 0xFF000000u;
            if (got == expected) continue;
            if (count++ == 0)
                first = QStringLiteral("(%1, %2): %3 instead of %4")
                            .arg(at.x())
                            .arg(at.y())
                            .arg(got, 8, 16)
                            .arg(expected, 8, 16)
                            .toStdString();
        }
    return count;
}

// The marks leave with the framed pixels: a redaction box is black on every pixel it covers
// and nowhere else; undone, the copy is the plain crop again; [Esc] while a text is typed ends
// the text (it is in the next copy) and leaves capture mode alone.
TEST_F(MainWindowTest, F1CopiesTheMarksUndoTakesThemOutAndEscEndsATextOnly) {
    script_->frames = {screenFrame()};
    form_->move(100, 50);
    enterAndShow();
    QWindow* window = form_->windowHandle();
    const QPoint crop(115, 65);  // the 70 x 70 frame's top-left picture pixel
    const auto copied = [&] {
        QTest::keyClick(form_.get(), Qt::Key_F1);
        if (QMessageBox* box = messageBox("copiedMessage")) QTest::keyClick(box, Qt::Key_Return);
        const QImage clip = QGuiApplication::clipboard()->image();
        EXPECT_EQ(clip.size(), QSize(70, 70));
        return clip;
    };
    const auto screen = [](QPoint p) { return patternPixel(7, p.x(), p.y()); };
    std::string first;

    // From picture pixel (130, 80) to (160, 110): pixels 130..159 and 80..109.
    QTest::keyClick(form_.get(), Qt::Key_D);
    dragOn(window, {130, 80}, {160, 110});
    const QRect box(130, 80, 30, 30);
    EXPECT_EQ(differingPixels(
                  copied(), crop,
                  [&](QPoint p) { return box.contains(p) ? 0xFF000000u : screen(p); }, first),
              0)
        << first;

    QTest::keyClick(form_.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(form_->hasMarks());
    EXPECT_EQ(differingPixels(copied(), crop, screen, first), 0) << first;

    QTest::keyClick(form_.get(), Qt::Key_T);
    sendMouse(window, QEvent::MouseButtonPress, {130, 80}, Qt::LeftButton);
    sendMouse(window, QEvent::MouseButtonRelease, {130, 80}, Qt::NoButton);
    QTest::keyClicks(form_.get(), QStringLiteral("Hi"));
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    EXPECT_TRUE(form_->inCaptureMode());
    EXPECT_TRUE(form_->hasMarks());
    EXPECT_GT(differingPixels(copied(), crop, screen, first), 0);
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    expectToolBarState();
}

// [F3]: the framed pixels, marks included, stay on the screen exactly where they were, and the
// window returns to the tool bar; the pins keep out of the frozen picture while it shows.
TEST_F(MainWindowTest, F3PinsTheFramedPixelsInTheirPlaceAndPinsHideWhileThePictureShows) {
    script_->frames = {screenFrame()};
    form_->move(100, 50);
    enterAndShow();
    QTest::keyClick(form_.get(), Qt::Key_D);
    dragOn(form_->windowHandle(), {120, 70}, {130, 75});
    const QRect box(120, 70, 10, 5);
    QTest::keyClick(form_.get(), Qt::Key_F3);
    expectToolBarState();
    ASSERT_EQ(form_->pinBoard->count(), 1);
    PinWindow* pin = form_->pinBoard->pins().first();
    EXPECT_TRUE(pin->isVisible());
    ASSERT_EQ(pin->picture().size(), QSize(70, 70));
    std::string first;
    EXPECT_EQ(
        differingPixels(
            pin->picture(), {115, 65},
            [&](QPoint p) { return box.contains(p) ? 0xFF000000u : patternPixel(7, p.x(), p.y()); },
            first),
        0)
        << first;
    const QPoint screenOrigin = pin->screen()->geometry().topLeft();
    EXPECT_EQ(pin->pictureDeviceRect().translated(pin->pos() - screenOrigin),
              QRect(115, 65, 70, 70));

    enterAndShow();
    EXPECT_FALSE(pin->isVisible());
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    expectToolBarState();
    EXPECT_TRUE(pin->isVisible());
    EXPECT_EQ(form_->pinBoard->count(), 1);
}

// [I]: "#RRGGBB" of the pixel under the pointer, where it was at the entry and where it moved.
TEST_F(MainWindowTest, ICopiesTheColourUnderThePointerAsText) {
    script_->frames = {screenFrame()};
    const auto hex = [](QPoint p) {
        return QStringLiteral("#%1")
            .arg(patternPixel(7, p.x(), p.y()) & 0xFFFFFFu, 6, 16, QLatin1Char('0'))
            .toUpper();
    };
    const QPoint atEntry(37, 301);
    QCursor::setPos(atEntry);
    enterAndShow();
    ASSERT_EQ(form_->pictureView->mapToGlobal(QPoint(0, 0)), QPoint(0, 0));
    QTest::keyClick(form_.get(), Qt::Key_I);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), hex(atEntry));

    const QPoint moved(203, 150);
    QMouseEvent move(QEvent::MouseMove, QPointF(moved), QPointF(moved), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(form_->pictureView, &move);
    QTest::keyClick(form_.get(), Qt::Key_I);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), hex(moved));
    EXPECT_TRUE(form_->inCaptureMode());
}

// [F4]: the sign shows while the text is read and [Esc] stops the reading alone; a reading
// to the end puts the text on the clipboard and shows it, without what a redaction hides.
TEST_F(MainWindowTest, F4CopiesTheFramedTextButNotWhatARedactionHides) {
    if (!textRecognitionAvailable()) GTEST_SKIP() << "this build reads no text";
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(48);
    font.setBold(true);
    const QPoint alpha(40, 380), bravo(400, 380);
    {
        QPainter p(&page);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(alpha, QStringLiteral("ALPHA"));
        p.drawText(bravo, QStringLiteral("BRAVO"));
    }
    const QRect hidden = QFontMetrics(font)
                             .boundingRect(QStringLiteral("BRAVO"))
                             .translated(bravo)
                             .adjusted(-8, -8, 8, 8);
    auto pixels = std::make_shared<std::vector<std::uint32_t>>();
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) pixels->push_back(page.pixel(x, y));
    FakeFrame frame = screenFrame();
    frame.pixels = pixels;
    script_->frames = {frame};
    enterAndShow();
    // A frame around both words, drawn beside the first one.
    FitImageView* view = form_->pictureView;
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(size.width() - 20, 420));
    QMouseEvent drag(QEvent::MouseMove, QPointF(20, 310),
                     QPointF(view->mapToGlobal(QPoint(20, 310))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &drag);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(20, 310));
    ASSERT_EQ(form_->selectionFrame->frameRect(), QRectF(20, 310, size.width() - 40, 110));

    const auto textResult = [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == QLatin1String("textResult")) return w;
        }
        return static_cast<QWidget*>(nullptr);
    };
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QTest::keyClick(form_.get(), Qt::Key_F4);
    EXPECT_TRUE(form_->readingSign->isVisible());
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    EXPECT_FALSE(form_->readingSign->isVisible());
    EXPECT_TRUE(form_->inCaptureMode());
    QTest::qWait(1000);  // a stopped reading's answer, were it used, would have come by now
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_EQ(textResult(), nullptr);

    const auto read = [&] {
        QTest::keyClick(form_.get(), Qt::Key_F4);
        EXPECT_TRUE(QTest::qWaitFor([&] { return textResult() != nullptr; }, 30000));
        if (QWidget* shown = textResult()) shown->close();
        return QGuiApplication::clipboard()->text();
    };
    QString text = read();
    EXPECT_TRUE(text.contains(QStringLiteral("ALPHA"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("BRAVO"))) << text.toStdString();

    QTest::keyClick(form_.get(), Qt::Key_D);
    dragOn(form_->windowHandle(), hidden.topLeft(), hidden.bottomRight());
    text = read();
    EXPECT_TRUE(text.contains(QStringLiteral("ALPHA"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("BRAVO"))) << text.toStdString();
    EXPECT_TRUE(form_->inCaptureMode());
}

// Where the compositor keeps the keyboard with the full-screen window when the confirmation
// opens over it (sway), the keys typed there answer the confirmation, then act in capture mode.
TEST_F(MainWindowTest, ConfirmationTakesTheKeysTheFullScreenWindowGets) {
    script_->frames = {screenFrame()};
    enterAndShow();
    QWindow* fullScreen = form_->windowHandle();
    for (const Qt::Key answer : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(answer);
        QTest::keyClick(fullScreen, Qt::Key_F1);
        ASSERT_NE(messageBox("copiedMessage"), nullptr);
        // The window behind waits while the confirmation is open.
        QTest::keyClick(fullScreen, Qt::Key_F2);
        EXPECT_EQ(form_->saveDialog, nullptr);
        ASSERT_NE(messageBox("copiedMessage"), nullptr);
        QTest::keyClick(fullScreen, answer);
        EXPECT_EQ(messageBox("copiedMessage"), nullptr);
        EXPECT_TRUE(theMainWindow->inCaptureMode());
    }
    QTest::keyClick(fullScreen, Qt::Key_Escape);
    expectToolBarState();
}

// [F2]: the name the dialog proposes takes the suffix of the chosen file type, which decides
// the format; a suffix the user types wins over the type.
TEST_F(MainWindowTest, SavedFileTakesTheChosenTypeUnlessTheNameHasASuffix) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        std::vector<int> filters;  // file types chosen in turn (0 jpeg, 1 png)
        QString typed;             // empty: the proposed name is kept
        QString suffix;
        QByteArray magic;
    } cases[] = {
        {"proposed name, jpeg", {}, {}, "jpg", "\xFF\xD8\xFF"},
        {"proposed name, png", {1}, {}, "png", "\x89PNG"},
        {"png, then jpeg again", {1, 0}, {}, "jpg", "\xFF\xD8\xFF"},
        {"png chosen, .jpg typed", {1}, "typed.jpg", "jpg", "\xFF\xD8\xFF"},
        {"jpeg chosen, .png typed", {}, "typed.png", "png", "\x89PNG"},
        {"png chosen, name typed", {1}, "typed", "png", "\x89PNG"},
    };
    script_->frames = {screenFrame()};
    enterAndShow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString proposed;
        QTimer::singleShot(50, [&] {
            QFileDialog* dialog = form_->saveDialog;
            ASSERT_NE(dialog, nullptr);
            dialog->setDirectory(dir.path());
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(types && name);
            proposed = name->text();
            // As the user picks a type: the list's own keys, which report the choice.
            for (int filter : c.filters) {
                while (types->currentIndex() != filter)
                    QTest::keyClick(types,
                                    filter > types->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
            }
            if (!c.typed.isEmpty()) name->setText(c.typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::keyClick(form_.get(), Qt::Key_F2);
        const QString base = c.typed.isEmpty() ? proposed : QFileInfo(c.typed).completeBaseName();
        const QString file = QDir(dir.path()).filePath(base + u'.' + c.suffix);
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly))
            << qPrintable(file) << " not among "
            << qPrintable(QDir(dir.path()).entryList().join(' '));
        EXPECT_TRUE(saved.read(4).startsWith(c.magic));
        saved.close();
        QFile::remove(file);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    }
}

TEST_F(MainWindowTest, CropsInPicturePixelsAtDisplayScaleTwo) {
    script_->frames = {screenFrame(2.0, 9)};
    form_->move(40, 30);
    enterAndShow();
    form_->copyRegion();
    ASSERT_EQ(form_->cropBitmap.size(), QSize(140, 140));
    EXPECT_EQ(form_->cropBitmap.pixel(0, 0), patternPixel(9, 110, 90) | 0xFF000000u);
    EXPECT_EQ(form_->cropBitmap.pixel(139, 139), patternPixel(9, 249, 229) | 0xFF000000u);
}

// The copied region is exactly `want`: its size, and its first and last pixels.
void expectCrop(const QImage& crop, const CropRect& want, std::uint32_t seed, const char* name) {
    ASSERT_EQ(crop.size(), QSize(want.width, want.height)) << name;
    EXPECT_EQ(crop.pixel(0, 0), patternPixel(seed, want.left, want.top) | 0xFF000000u) << name;
    EXPECT_EQ(
        crop.pixel(want.width - 1, want.height - 1),
        patternPixel(seed, want.left + want.width - 1, want.top + want.height - 1) | 0xFF000000u)
        << name;
}

// The size label shows the crop's size, inside the screen and clear of the frame.
void expectSizeLabel(const MainWindow& form, const CropRect& crop, const char* name) {
    const QLabel* label = form.sizeLabel;
    EXPECT_TRUE(label->isVisible()) << name;
    EXPECT_EQ(label->text(), QStringLiteral("%1 x %2").arg(crop.width).arg(crop.height)) << name;
    EXPECT_TRUE(form.pictureView->rect().contains(label->geometry())) << name;
    EXPECT_FALSE(QRectF(label->geometry()).intersects(form.selectionFrame->frameRect())) << name;
}

TEST_F(MainWindowTest, ArrowKeysFrameByPicturePixelsAtEveryScale) {
    struct Press {
        int key;
        Qt::KeyboardModifiers modifiers;
        int times;
    };
    const Qt::KeyboardModifiers none, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    // s: the crop before the keys, p: the picture's size, m: the minimum side in pixels.
    struct Case {
        const char* name;
        std::vector<Press> keys;
        std::function<CropRect(CropRect s, QSize p, int m)> want;
    } cases[] = {
        {"right moves one pixel",
         {{Qt::Key_Right, none, 1}},
         [](CropRect s, QSize, int) {
             return CropRect{s.left + 1, s.top, s.width, s.height};
         }},
        {"left three, up two",
         {{Qt::Key_Left, none, 3}, {Qt::Key_Up, none, 2}},
         [](CropRect s, QSize, int) {
             return CropRect{s.left - 3, s.top - 2, s.width, s.height};
         }},
        {"[Ctrl]+down moves ten",
         {{Qt::Key_Down, ctrl, 1}},
         [](CropRect s, QSize, int) {
             return CropRect{s.left, s.top + 10, s.width, s.height};
         }},
        {"[Shift]+right grows by one, [Shift]+up shrinks by one",
         {{Qt::Key_Right, shift, 1}, {Qt::Key_Up, shift, 1}},
         [](CropRect s, QSize, int) {
             return CropRect{s.left, s.top, s.width + 1, s.height - 1};
         }},
        {"[Ctrl]+[Shift]+down grows by ten",
         {{Qt::Key_Down, ctrl | shift, 1}},
         [](CropRect s, QSize, int) {
             return CropRect{s.left, s.top, s.width, s.height + 10};
         }},
        {"shrinking stops at the minimum",
         {{Qt::Key_Left, ctrl | shift, 30}},
         [](CropRect s, QSize, int m) {
             return CropRect{s.left, s.top, m, s.height};
         }},
        {"moving stops at the picture's top-left corner",
         {{Qt::Key_Left, ctrl, 30}, {Qt::Key_Up, ctrl, 30}},
         [](CropRect s, QSize, int) {
             return CropRect{0, 0, s.width, s.height};
         }},
        {"moving stops at the picture's bottom-right corner",
         {{Qt::Key_Right, ctrl, 200}, {Qt::Key_Down, ctrl, 200}},
         [](CropRect s, QSize p, int) {
             return CropRect{p.width() - s.width, p.height() - s.height, s.width, s.height};
         }},
        {"growing stops at the picture's right edge",
         {{Qt::Key_Right, ctrl | shift, 200}},
         [](CropRect s, QSize p, int) {
             return CropRect{s.left, s.top, p.width() - s.left, s.height};
         }},
    };
    for (const double scale : {1.0, 1.5, 2.0}) {
        const std::uint32_t seed = 11;
        script_->frames = {screenFrame(scale, seed)};
        const QSize picture(screenFrame(scale).width, screenFrame(scale).height);
        for (const auto& c : cases) {
            const std::string name = c.name + std::string(" at scale ") + std::to_string(scale);
            form_->move(40, 30);
            enterAndShow();
            // The frame starts at (55, 45), 70 x 70 units.
            const CropRect start = cropRectangle(55, 45, 70, 70, scale, scale);
            for (const Press& press : c.keys)
                for (int i = 0; i < press.times; ++i)
                    QTest::keyClick(form_.get(), Qt::Key(press.key), press.modifiers);
            const CropRect want = c.want(start, picture, minimumPixels(15, scale));
            form_->copyRegion();
            expectCrop(form_->cropBitmap, want, seed, name.c_str());
            expectSizeLabel(*form_, want, name.c_str());
            QTest::keyClick(form_.get(), Qt::Key_Escape);
            EXPECT_FALSE(form_->sizeLabel->isVisible()) << name;
        }
    }
}

TEST_F(MainWindowTest, ArrowKeysDoNothingInTheToolBarState) {
    QTest::keyClick(form_.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(form_.get(), Qt::Key_Down);
    expectToolBarState();
    EXPECT_FALSE(form_->sizeLabel->isVisible());
}

TEST_F(MainWindowTest, DragBesideTheFrameDrawsANewOneShowingItsSize) {
    const std::uint32_t seed = 5;
    script_->frames = {screenFrame(1.5, seed)};
    form_->move(40, 30);
    enterAndShow();
    FitImageView* view = form_->pictureView;
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(300, 200));
    for (const QPoint p : {QPoint(280, 180), QPoint(240, 140), QPoint(201, 101)}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(view->mapToGlobal(p)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }
    // While the mouse drags, the label shows the size the copy will have.
    expectSizeLabel(*form_, cropRectangle(201, 101, 99, 99, 1.5, 1.5), "while drawing");
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(200, 100));
    EXPECT_EQ(form_->selectionFrame->frameRect(), QRectF(200, 100, 100, 100));
    form_->copyRegion();
    expectCrop(form_->cropBitmap, {300, 150, 150, 150}, seed, "drawn frame at 150 %");
    expectSizeLabel(*form_, {300, 150, 150, 150}, "after drawing");
}

TEST_F(MainWindowTest, WarmUpTakesOneFrameOnceBeforeTheFirstCapture) {
    EXPECT_TRUE(warmUpArmed_);  // the tool bar's first show arms it
    script_->frames = {screenFrame()};
    form_->warmUpCapture();
    EXPECT_EQ(script_->created, 1);
    EXPECT_EQ(script_->state->acquires, 1);
    // Nothing is kept by the window, and the capture object gave everything back.
    EXPECT_EQ(form_->currentCapture, nullptr);
    EXPECT_EQ(script_->state->liveRefs, 0);
    EXPECT_EQ(script_->state->framesHeld, 0);
    form_->warmUpCapture();
    EXPECT_EQ(script_->created, 1);
    expectToolBarState();

    // After a capture, showing the tool bar again arms nothing.
    enterAndShow();
    form_->returnToToolBar();
    form_->hide();
    form_->show();
    EXPECT_FALSE(form_->warmUpTimer->isActive());
}

TEST_F(MainWindowTest, EveryEntryStartsWithA70By70FrameInsideThePicture) {
    script_->frames = {screenFrame()};
    form_->move(100, 50);
    enterAndShow();
    form_->selectionFrame->setWidth(300);
    form_->selectionFrame->setHeight(20);
    form_->returnToToolBar();
    // Near the bottom-right corner the frame would hang off the picture: it is moved inside.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    form_->move(screen.width() - 40, screen.height() - 30);
    enterAndShow();
    EXPECT_EQ(form_->selectionFrame->frameRect(),
              QRectF(screen.width() - 70, screen.height() - 70, 70, 70));
    EXPECT_EQ(script_->created, 2);
}

TEST_F(MainWindowTest, KeysInTheToolBarStateChangeNothingButEscape) {
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QTest::keyClick(form_.get(), Qt::Key_F1);
    QTest::keyClick(form_.get(), Qt::Key_F2);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_EQ(form_->saveDialog, nullptr);
    EXPECT_EQ(messageBox("copiedMessage"), nullptr);
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    expectToolBarState();
}

TEST_F(MainWindowTest, CaptureThatCannotBeMadeReturnsToTheToolBarWithAMessage) {
    struct Case {
        const char* name;
        bool refuseDuplication;
    } cases[] = {{"no duplication", true}, {"no frame in time", false}};
    for (const auto& c : cases) {
        script_->failAlways.clear();
        script_->frames.clear();
        if (c.refuseDuplication)
            script_->failAlways[FakeGraphicsApi::Step::DuplicateOutput] = kGraphicsUnsupported;
        form_->captureButtonClicked();
        QElapsedTimer t;
        t.start();
        while (!messageBox("captureErrorMessage") && t.elapsed() < 3000) QTest::qWait(20);
        QMessageBox* box = messageBox("captureErrorMessage");
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_EQ(box->text(), QStringLiteral("画面をキャプチャーできませんでした")) << c.name;
        expectToolBarState();
        box->close();
        QTest::qWait(10);
    }
}

TEST_F(MainWindowTest, WaitsForTheDesktopsAnswerWithoutGivingUp) {
    // The desktop asks the user before it answers: no message, no second request, for as
    // long as a person may take; the picture comes with the answer.
    script_->state->progress = CaptureProgress::AwaitingDesktop;
    form_->setDesktopWaitTimes(1000, 120000);  // the notice within the wait below
    form_->captureButtonClicked();
    QTest::qWait(2500);  // longer than a back-end's frame may take
    EXPECT_EQ(messageBox("captureErrorMessage"), nullptr);
    EXPECT_TRUE(theMainWindow->inCaptureMode());
    EXPECT_FALSE(form_->captureTimer->isActive()) << "no polling while the desktop answers";
    EXPECT_EQ(script_->created, 1);
    ASSERT_TRUE(script_->state->notify);

    script_->state->answer = {screenFrame()};
    script_->state->progress = CaptureProgress::Working;
    script_->state->notify();
    QElapsedTimer t;
    t.start();
    while (!form_->isVisible() && t.elapsed() < 3000) QTest::qWait(10);
    EXPECT_TRUE(form_->isFullScreen());
    EXPECT_EQ(form_->pictureView->pictureSize(), QSize(screenFrame().width, screenFrame().height));
    EXPECT_EQ(script_->state->acquires, 1);
    ASSERT_NE(form_->desktopWaitNotice, nullptr) << "no notice while the desktop answered";
    EXPECT_FALSE(form_->desktopWaitNotice->isVisible()) << "the notice stays over the picture";
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    EXPECT_FALSE(theMainWindow->inCaptureMode());
}

TEST_F(MainWindowTest, RefusalSaysHowToAllowAndOffersTheDesktopsDialog) {
    script_->state->progress = CaptureProgress::Refused;
    form_->captureButtonClicked();
    QElapsedTimer t;
    t.start();
    while (!messageBox("captureRefusedMessage") && t.elapsed() < 3000) QTest::qWait(20);
    QMessageBox* box = messageBox("captureRefusedMessage");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(messageBox("captureErrorMessage"), nullptr);
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("DeletePermission screenshot")));
    expectToolBarState();
    EXPECT_EQ(script_->created, 1);

    auto* interactive = box->findChild<QPushButton*>(QStringLiteral("interactiveCapture"));
    ASSERT_NE(interactive, nullptr);
    script_->state->progress = CaptureProgress::Working;
    script_->frames = {screenFrame()};
    interactive->click();
    EXPECT_EQ(script_->created, 2);
    EXPECT_EQ(script_->lastUse, CaptureUse::Interactive);
    EXPECT_TRUE(theMainWindow->inCaptureMode());
    box->close();
    form_->returnToToolBar();
}

TEST_F(MainWindowTest, EscapeAndReturnCloseTheRefusalMessage) {
    // The desktop's own dialog opens only when its button is chosen on purpose.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(int(key));
        script_->state->progress = CaptureProgress::Refused;
        const int created = script_->created;
        form_->captureButtonClicked();
        QElapsedTimer t;
        t.start();
        while (!messageBox("captureRefusedMessage") && t.elapsed() < 3000) QTest::qWait(20);
        QMessageBox* box = messageBox("captureRefusedMessage");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
        QTest::keyClick(box, key);
        QTest::qWait(20);
        EXPECT_EQ(messageBox("captureRefusedMessage"), nullptr);
        EXPECT_EQ(script_->created, created + 1) << "the key started the desktop's dialog";
        EXPECT_FALSE(theMainWindow->inCaptureMode());
    }
}

TEST_F(MainWindowTest, WhileTheDesktopAnswersTheUserCanAlwaysGetOut) {
    // The desktop never answers; the tool bar is out of the picture meanwhile. A notice says
    // that the program waits, and each way out brings the tool bar back and withdraws the
    // request; a desktop that never answers ends the wait with a message.
    form_->setDesktopWaitTimes(100, 60000);
    QWidget* notice = nullptr;
    const auto waitForNotice = [&] {
        QElapsedTimer t;
        t.start();
        while (!(form_->desktopWaitNotice && form_->desktopWaitNotice->isVisible()) &&
               t.elapsed() < 3000)
            QTest::qWait(10);
        notice = form_->desktopWaitNotice;
        return notice && notice->isVisible();
    };
    struct Case {
        const char* name;
        std::function<void()> getOut;
    };
    const std::vector<Case> cases = {
        {"the notice's cancel button",
         [&] {
             auto* cancel = notice->findChild<QPushButton*>(QStringLiteral("cancelDesktopWait"));
             ASSERT_NE(cancel, nullptr);
             cancel->click();
         }},
        {"[Esc] on the notice", [&] { QTest::keyClick(notice, Qt::Key_Escape); }},
        {"[Esc] on the window", [&] { QTest::keyClick(form_.get(), Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script_->state->progress = CaptureProgress::AwaitingDesktop;
        script_->state->notify = nullptr;
        form_->captureButtonClicked();
        ASSERT_TRUE(waitForNotice());
        EXPECT_TRUE(form_->awaitingDesktop());
        ASSERT_TRUE(script_->state->notify);
        const auto lateAnswer = script_->state->notify;
        c.getOut();
        QTest::qWait(20);
        EXPECT_FALSE(notice->isVisible());
        EXPECT_FALSE(form_->awaitingDesktop());
        EXPECT_EQ(form_->currentCapture, nullptr) << "the desktop's request is not withdrawn";
        expectToolBarState();
        // An answer that still comes changes nothing.
        script_->state->progress = CaptureProgress::Working;
        lateAnswer();
        QTest::qWait(20);
        expectToolBarState();
    }

    // Nobody answers within the limit.
    form_->setDesktopWaitTimes(100, 400);
    script_->state->progress = CaptureProgress::AwaitingDesktop;
    form_->captureButtonClicked();
    ASSERT_TRUE(waitForNotice());
    QElapsedTimer t;
    t.start();
    while (!messageBox("desktopSilentMessage") && t.elapsed() < 3000) QTest::qWait(20);
    QMessageBox* box = messageBox("desktopSilentMessage");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("デスクトップから応答がありませんでした"));
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(form_->currentCapture, nullptr);
    expectToolBarState();
    box->close();
}

TEST_F(MainWindowTest, ClosingTheDesktopsDialogReturnsWithoutAMessage) {
    script_->state->progress = CaptureProgress::Cancelled;
    form_->captureButtonClicked();
    QElapsedTimer t;
    t.start();
    while (theMainWindow->inCaptureMode() && t.elapsed() < 3000) QTest::qWait(20);
    expectToolBarState();
    EXPECT_EQ(messageBox("captureErrorMessage"), nullptr);
    EXPECT_EQ(messageBox("captureRefusedMessage"), nullptr);
}

TEST_F(MainWindowTest, ShortcutPollActsOnlyOutsideCaptureModeAndModalWindows) {
    script_->frames = {screenFrame()};
    keys_->press(0x11);
    keys_->press(0x12);
    keys_->press('G');
    {
        // A modal window of ours is open: nothing happens.
        QDialog modal;
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        form_->keyPollTick();
        EXPECT_FALSE(theMainWindow->inCaptureMode());
    }
    form_->keyPollTick();
    EXPECT_TRUE(theMainWindow->inCaptureMode());
    EXPECT_EQ(script_->created, 1);
    form_->keyPollTick();  // still held: capture mode is not entered again
    EXPECT_EQ(script_->created, 1);
    form_->captureTick();
    form_->returnToToolBar();

    keys_->releaseAll();
    keys_->press(0x11);
    keys_->press('S');
    form_->keyPollTick();  // no Alt
    EXPECT_FALSE(form_->isMinimized());
    keys_->press(0x12);
    form_->keyPollTick();
    EXPECT_TRUE(form_->isMinimized() || (form_->windowState() & Qt::WindowMinimized));
}

TEST_F(MainWindowTest, CloseWritesTheSettingsFile) {
    keys_->press(0x11);
    keys_->press(0x12);
    keys_->press('X');
    form_->keyPollTick();
    EXPECT_FALSE(form_->isVisible());
    std::ifstream in(settingsFile_);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("color=-16776961"), std::string::npos) << text;
    EXPECT_NE(text.find("clos=X"), std::string::npos) << text;
}

// A settings file that cannot be written: the message, then the offer to close without saving.
// "No" (the default) keeps the window; "Yes" closes it; a read-only file is never replaced.
TEST_F(MainWindowTest, FailedSettingsWriteOffersToCloseWithoutSaving) {
    constexpr fs::perms kWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const std::string mine = "; protected\n";
    struct Case {
        const char* name;
        bool readOnlyFile;  // else a folder stands where the file should be
        bool answerYes;
    } cases[] = {
        {"folder at the path, no", false, false},
        {"folder at the path, yes", false, true},
        {"read-only file, no", true, false},
        {"read-only file, yes", true, true},
    };
    const QString path = QString::fromStdU16String(fs::absolute(settingsFile_).u16string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(settingsFile_);
        if (c.readOnlyFile) {
            std::ofstream(settingsFile_, std::ios::binary) << mine;
            fs::permissions(settingsFile_, kWrite, fs::perm_options::remove);
        } else {
            fs::create_directories(settingsFile_ / "occupied");
        }
        form_->show();
        QString shown;
        bool defaultIsNo = false;
        QTimer::singleShot(100, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            shown = box->text();
            defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
            if (c.answerYes)
                box->button(QMessageBox::Yes)->click();
            else
                QTest::keyClick(box, Qt::Key_Return);
        });
        form_->closeButtonClicked();
        EXPECT_EQ(form_->isVisible(), !c.answerYes);
        EXPECT_TRUE(defaultIsNo);
        const QStringList lines = shown.split(u'\n');
        ASSERT_GE(lines.size(), 2) << shown.toStdString();
        EXPECT_EQ(lines.first(), path + QStringLiteral(" に書き込めません."));
        EXPECT_EQ(shown.contains(QStringLiteral("読み取り専用")), c.readOnlyFile);
        EXPECT_EQ(lines.last(), QStringLiteral("設定を保存せずに終了しますか？"));
        if (c.readOnlyFile) {
            std::ifstream in(settingsFile_, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), mine);
            EXPECT_EQ(fs::status(settingsFile_).permissions() & kWrite, fs::perms::none);
            fs::permissions(settingsFile_, kWrite, fs::perm_options::add);
        }
    }
    fs::remove_all(settingsFile_);
}

TEST_F(MainWindowTest, EnglishToolBarMenuAndCloseQuestion) {
    test::InterfaceTranslations english(InterfaceLanguage::English);
    ASSERT_TRUE(english.loaded());
    MainWindow form;
    EXPECT_EQ(test::japaneseTexts(&form), "");

    // The failed settings write names the file ahead of the English text, as in Japanese.
    fs::create_directories(settingsFile_ / "occupied");
    form.show();
    QString shown;
    QTimer::singleShot(100, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        shown = box->text() + u'|' + box->button(QMessageBox::Yes)->text() + u'|' +
                box->button(QMessageBox::No)->text();
        box->button(QMessageBox::No)->click();
    });
    form.closeButtonClicked();
    EXPECT_TRUE(form.isVisible());
    const QString path = QString::fromStdU16String(fs::absolute(settingsFile_).u16string());
    EXPECT_TRUE(shown.startsWith(path + u' ')) << shown.toStdString();
    EXPECT_FALSE(test::hasJapanese(shown)) << shown.toStdString();
    form.hide();
}

TEST_F(MainWindowTest, FrameColourFollowsWakuIroSet) {
    form_->setFrameColour(0xFFFF0000);
    EXPECT_EQ(frameColour, 0xFFFF0000u);
    EXPECT_EQ(form_->selectionFrame->color().rgba(), 0xFFFF0000u);
}

}  // namespace
}  // namespace tessarin
