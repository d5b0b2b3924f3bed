// The main window offscreen: its start-up state, capture mode over a scripted capture back-end,
// the keys of each state, the region export, the shortcut poll and closing.
#include "main_window/tform1.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "capture/fakes/fake_graphics_api.h"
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
    // Shared by the fixture and the factory lambda. Because it is held by shared_ptr, edits a test
    // makes to script_ reach every capture object created after them.
    std::shared_ptr<FakeState> state = std::make_shared<FakeState>();
    // Copied into each new fake back-end at creation. When it is empty, duplication can succeed
    // but no frame is ever delivered, which is the "no frame within a second" case.
    std::deque<FakeFrame> frames;
    // Back-end steps that fail with the given result on every attempt. Each creation takes its own
    // copy, so clearing the map only changes captures made afterwards.
    std::map<FakeGraphicsApi::Step, GraphicsResult> failAlways;
    // Incremented by each factory call, so a test can tell whether entering capture mode built a
    // new capture object.
    int created = 0;
    // The rectangle passed to the most recent creation.
    DesktopRect lastRect;
};

// Each test gets a fresh TForm1 with a scripted capture factory and a fake key state. The settings
// file is deleted before and after each test, so every test starts from the defaults.
class TForm1Test : public ::testing::Test {
  protected:
    void SetUp() override {
        // The shared application object must exist before any widget is constructed.
        test::testApplication();
        settingsFile_ =
            fs::path(QCoreApplication::applicationDirPath().toStdU16String()) / "Tessarin.ini";
        // remove_all also clears a folder left at the settings path by the settings-write test. It
        // succeeds when nothing is there.
        fs::remove_all(settingsFile_);
        form_ = std::make_unique<TForm1>();
        // The global Form1 points at the form under test. TearDown sets it back to null before the
        // form is destroyed.
        Form1 = form_.get();
        // The lambda captures script_ by value, that is, the shared_ptr. Frames and failAlways are
        // copied at each call, so a test must fill script_ before it triggers capture.
        form_->setCaptureFactory([s = script_](int monitor, const DesktopRect& rect) {
            auto api = std::make_unique<FakeGraphicsApi>(s->state);
            // The fake reports a single output covering exactly the rectangle the form asks for.
            api->outputs = {rect};
            api->frames = s->frames;
            api->failAlways = s->failAlways;
            ++s->created;
            s->lastRect = rect;
            return std::make_unique<TFMXDesktopDuplication>(std::move(api), monitor, rect);
        });
        // The raw pointer stays valid because the form owns the key state until form_.reset() in
        // TearDown.
        auto keys = std::make_unique<FakeKeyState>();
        keys_ = keys.get();
        form_->setKeyState(std::move(keys));
        form_->TtimKeyGet->stop();  // the tests run the ticks themselves
        form_->show();
        // Lets the show and layout events run before any test reads geometry or visibility.
        QTest::qWait(20);
    }

    void TearDown() override {
        // Closes message boxes and dialogs left open by a test, so messageBox in the next test
        // cannot find them.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != form_.get() && w->isVisible()) w->close();
        }
        form_->hide();
        Form1 = nullptr;
        form_.reset();
        fs::remove_all(settingsFile_);
    }

    // A whole-screen frame; scale is picture pixels per window unit.
    FakeFrame screenFrame(double scale = 1.0, std::uint32_t seed = 7) const {
        // The frame size is the primary screen size times scale, truncated by int(). For example,
        // scale 2.0 on a 1920x1080 screen gives 3840x2160. The seed selects the pattern that
        // patternPixel is later compared against.
        const QSize s = QGuiApplication::primaryScreen()->geometry().size();
        FakeFrame f;
        f.width = int(s.width() * scale);
        f.height = int(s.height() * scale);
        f.seed = seed;
        return f;
    }

    // Runs entry and the capture tick synchronously. btnGetClick only arms timChap, and
    // timChapTimer then shows the frozen picture. An ASSERT here returns only from this helper,
    // not from the test.
    void enterAndShow() {
        form_->btnGetClick();
        ASSERT_TRUE(form_->timChap->isActive());
        form_->timChapTimer();
        ASSERT_TRUE(form_->isVisible());
    }

    // Start-up, Escape and a failed capture must all leave exactly this state. That includes the
    // 70x70 frame reset to 15,15 and the capture timer stopped.
    void expectToolBarState() {
        EXPECT_FALSE(gamenModo);
        EXPECT_TRUE(form_->isVisible());
        EXPECT_FALSE(form_->isFullScreen());
        EXPECT_EQ(form_->frameGeometry().size(), QSize(150, 60));
        EXPECT_TRUE(form_->Panel2->isVisible());
        EXPECT_FALSE(form_->Panel4->isVisible());
        EXPECT_FALSE(form_->Selection1->isVisible());
        EXPECT_EQ(form_->Selection1->frameRect(), QRectF(15, 15, 70, 70));
        EXPECT_FALSE(form_->timChap->isActive());
    }

    // The visible, parentless message box with this object name, if any.
    QMessageBox* messageBox(const char* name) {
        // Boxes are matched by objectName, so the copy message and the capture error can be told
        // apart. Only visible top-level boxes count.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible() && box->objectName() == QLatin1String(name)) return box;
        }
        return nullptr;
    }

    fs::path settingsFile_;
    // Created in the fixture so that SetUp's factory can capture it. Tests fill it in before
    // triggering a capture.
    std::shared_ptr<Script> script_ = std::make_shared<Script>();
    std::unique_ptr<TForm1> form_;
    FakeKeyState* keys_ = nullptr;
};

TEST_F(TForm1Test, StartsAsTheToolBar) {
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("Tessarin"));
    expectToolBarState();
    EXPECT_TRUE(form_->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form_->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form_->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(wakuIro, kDefaultWakuIro);
    // Black until the About window gives the frame its stored colour.
    EXPECT_EQ(form_->Selection1->color().rgba(), 0xFF000000u);
    // The shortcut poll runs every 20 ms, and the capture tick fires 200 ms after entry.
    EXPECT_EQ(form_->TtimKeyGet->interval(), 20);
    EXPECT_EQ(form_->timChap->interval(), 200);
    EXPECT_TRUE(form_->cropBitmap.isNull());
    EXPECT_EQ(form_->DesktopDuplication, nullptr);

    const std::pair<QWidget*, QString> hints[] = {
        {form_->Panel2, QStringLiteral("キャプチャーモード時は、[Esc]:メインフォームに戻る, "
                                       "[F1]:クリップボードにコピー, [F2]:ファイルに保存")},
        {form_->btnGet, QStringLiteral("画面キャプチャーモード [Ctrl]+[Alt]+[G]")},
        {form_->btnHelp, QStringLiteral("About")},
        {form_->btnSaisyouka, QStringLiteral("最小化 [Ctrl]+[Alt]+[S]")},
        {form_->btnSyuryo, QStringLiteral("Tessarinを閉じる [Ctrl]+[Alt]+[X]")},
    };
    for (const auto& [w, hint] : hints)
        EXPECT_EQ(w->toolTip(), hint) << w->objectName().toStdString();
    // Four 20x20 buttons in a row starting at x 0: they sit at 0, 20, 40 and 60.
    int x = 0;
    for (QPushButton* b : {form_->btnGet, form_->btnHelp, form_->btnSaisyouka, form_->btnSyuryo}) {
        EXPECT_EQ(b->geometry(), QRect(x, 0, 20, 20));
        x += 20;
    }
    QStringList items;
    for (QAction* a : form_->PopupMenu1->actions()) items << a->text();
    EXPECT_EQ(items,
              (QStringList{QStringLiteral("クリップボードへコピー"),
                           QStringLiteral("ファイルへ保存"), QStringLiteral("枠色変更"),
                           QStringLiteral("----------"), QStringLiteral("メインフォームに戻る")}));
}

TEST_F(TForm1Test, CaptureShowsTheFrozenPictureAndF1CopiesTheFrame) {
    script_->frames = {screenFrame()};
    // With the window at 100,50, the frame lands at 115,65. This is the window position plus the
    // 15,15 offset seen in the tool bar state.
    form_->move(100, 50);
    form_->btnGetClick();
    // Waiting for the tick: hidden, frame placed, capture object made for the chosen display.
    EXPECT_TRUE(gamenModo);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_TRUE(form_->timChap->isActive());
    EXPECT_EQ(form_->Selection1->frameRect(), QRectF(115, 65, 70, 70));
    EXPECT_EQ(monitorNum, 0);
    // Entry builds the capture object at once, before the tick.
    EXPECT_EQ(script_->created, 1);

    form_->timChapTimer();
    EXPECT_FALSE(form_->timChap->isActive());
    EXPECT_TRUE(form_->isVisible());
    EXPECT_TRUE(form_->isFullScreen());
    EXPECT_FALSE(form_->Panel2->isVisible());
    EXPECT_TRUE(form_->Panel4->isVisible());
    EXPECT_TRUE(form_->Selection1->isVisible());
    const QImage& picture = form_->Image1->picture();
    ASSERT_EQ(picture.size(), QSize(screenFrame().width, screenFrame().height));
    // The expected pattern value is compared with full alpha set, because the shown picture is
    // opaque.
    EXPECT_EQ(picture.pixel(3, 5), patternPixel(7, 3, 5) | 0xFF000000u);

    QTest::keyClick(form_.get(), Qt::Key_F1);
    const QImage clip = QGuiApplication::clipboard()->image();
    ASSERT_EQ(clip.size(), QSize(70, 70));
    // Samples every 7th pixel in both directions. The clipboard pixel at x,y must equal the screen
    // pixel at 115+x, 65+y, the frame's origin. Only RGB is compared.
    for (int y = 0; y < 70; y += 7)
        for (int x = 0; x < 70; x += 7)
            ASSERT_EQ(clip.pixel(x, y) & 0xFFFFFF, patternPixel(7, 115 + x, 65 + y) & 0xFFFFFF);
    ASSERT_NE(messageBox("copiedMessage"), nullptr);
    EXPECT_EQ(messageBox("copiedMessage")->text(),
              QStringLiteral("クリップボードにコピーしました"));
    // F1 also keeps the cropped region in cropBitmap at the frame's size.
    EXPECT_EQ(form_->cropBitmap.size(), QSize(70, 70));

    // The marker trails the pointer, 20 units right of and below it.
    QCursor::setPos(300, 200);
    // A poll tick moves the marker to follow the pointer.
    form_->TtimKeyGetTimer();
    EXPECT_EQ(form_->Panel4->pos(), QCursor::pos() + QPoint(20, 20));

    // Escape leaves capture mode and returns to the tool bar.
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    expectToolBarState();
    // The picture is grey now, its size kept, without a copy of the frame.
    EXPECT_TRUE(form_->Image1->isSolidFill());
    EXPECT_EQ(form_->Image1->solidColor(), 0xFF404040u);
    EXPECT_EQ(form_->Image1->pictureSize(), QSize(screenFrame().width, screenFrame().height));
    // The capture object outlives the return and is replaced at the next entry.
    EXPECT_NE(form_->DesktopDuplication, nullptr);
}

// At scale 2, the window at 40,30 puts the frame at 55,45 in window units, which is 110,90 in
// picture pixels. The 70 units become 140 pixels, so the last pixel 139,139 comes from 249,229.
TEST_F(TForm1Test, CropsInPicturePixelsAtDisplayScaleTwo) {
    script_->frames = {screenFrame(2.0, 9)};
    form_->move(40, 30);
    enterAndShow();
    form_->gazoCopy();
    ASSERT_EQ(form_->cropBitmap.size(), QSize(140, 140));
    EXPECT_EQ(form_->cropBitmap.pixel(0, 0), patternPixel(9, 110, 90) | 0xFF000000u);
    EXPECT_EQ(form_->cropBitmap.pixel(139, 139), patternPixel(9, 249, 229) | 0xFF000000u);
}

TEST_F(TForm1Test, EveryEntryStartsWithA70By70FrameInsideThePicture) {
    script_->frames = {screenFrame()};
    form_->move(100, 50);
    enterAndShow();
    // The frame is enlarged and capture mode is left, so the next entry shows whether the size
    // goes back to 70x70.
    form_->Selection1->setWidth(300);
    form_->Selection1->setHeight(20);
    form_->reSeto();
    // Near the bottom-right corner the frame would hang off the picture: it is moved inside.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // The window sits 40 by 30 units from the bottom-right corner. The frame at +15 would need 70
    // units, so it is moved to width-70, height-70.
    form_->move(screen.width() - 40, screen.height() - 30);
    enterAndShow();
    EXPECT_EQ(form_->Selection1->frameRect(),
              QRectF(screen.width() - 70, screen.height() - 70, 70, 70));
    // Each entry builds a new capture object.
    EXPECT_EQ(script_->created, 2);
}

TEST_F(TForm1Test, KeysInTheToolBarStateChangeNothingButEscape) {
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QTest::keyClick(form_.get(), Qt::Key_F1);
    QTest::keyClick(form_.get(), Qt::Key_F2);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    // F2 in the tool bar state opens no save dialog, so SaveDialog1 stays null.
    EXPECT_EQ(form_->SaveDialog1, nullptr);
    EXPECT_EQ(messageBox("copiedMessage"), nullptr);
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    expectToolBarState();
}

TEST_F(TForm1Test, CaptureThatCannotBeMadeReturnsToTheToolBarWithAMessage) {
    struct Case {
        const char* name;
        bool refuseDuplication;
    } cases[] = {{"no duplication", true}, {"no frame within a second", false}};
    for (const auto& c : cases) {
        // Reset on every round, because the factory copies the script at each creation.
        script_->failAlways.clear();
        script_->frames.clear();
        if (c.refuseDuplication)
            script_->failAlways[FakeGraphicsApi::Step::DuplicateOutput] = kGraphicsUnsupported;
        form_->btnGetClick();
        QElapsedTimer t;
        t.start();
        while (!messageBox("captureErrorMessage") && t.elapsed() < 3000) QTest::qWait(20);
        QMessageBox* box = messageBox("captureErrorMessage");
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_EQ(box->text(), QStringLiteral("画面をキャプチャーできませんでした")) << c.name;
        expectToolBarState();
        // Closing the box before the next round keeps messageBox from finding this one again.
        box->close();
        QTest::qWait(10);
    }
}

TEST_F(TForm1Test, ShortcutPollActsOnlyOutsideCaptureModeAndModalWindows) {
    script_->frames = {screenFrame()};
    // Together these three held keys form the shortcut that the poll reads as capture entry. They
    // stay pressed until releaseAll.
    keys_->press(0x11);
    keys_->press(0x12);
    keys_->press('G');
    {
        // A modal window of ours is open: nothing happens.
        QDialog modal;
        // An application-modal dialog of the program's own. It is destroyed at the end of this
        // block.
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        form_->TtimKeyGetTimer();
        EXPECT_FALSE(gamenModo);
    }
    // With the dialog gone, the same held keys now enter capture mode.
    form_->TtimKeyGetTimer();
    EXPECT_TRUE(gamenModo);
    EXPECT_EQ(script_->created, 1);
    form_->TtimKeyGetTimer();  // still held: capture mode is not entered again
    EXPECT_EQ(script_->created, 1);
    // Completes the entry, then reSeto leaves capture mode so the next shortcut is polled from the
    // tool bar state.
    form_->timChapTimer();
    form_->reSeto();

    // Releases the entry shortcut before building the minimise shortcut.
    keys_->releaseAll();
    keys_->press(0x11);
    keys_->press('S');
    form_->TtimKeyGetTimer();  // no Alt
    EXPECT_FALSE(form_->isMinimized());
    keys_->press(0x12);
    form_->TtimKeyGetTimer();
    // Either report of the minimised state is accepted.
    EXPECT_TRUE(form_->isMinimized() || (form_->windowState() & Qt::WindowMinimized));
}

TEST_F(TForm1Test, CloseWritesTheSettingsFile) {
    keys_->press(0x11);
    keys_->press(0x12);
    keys_->press('X');
    form_->TtimKeyGetTimer();
    // The close shortcut hides the window once the settings are written.
    EXPECT_FALSE(form_->isVisible());
    std::ifstream in(settingsFile_);
    // Reads the whole file into one string.
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Entries are searched as text, so their order and any other lines do not matter.
    EXPECT_NE(text.find("color=-16776961"), std::string::npos) << text;
    EXPECT_NE(text.find("clos=X"), std::string::npos) << text;
}

// A settings file that cannot be written: the message, then the offer to close without saving.
// "No" (the default) keeps the window; "Yes" closes it; a read-only file is never replaced.
TEST_F(TForm1Test, FailedSettingsWriteOffersToCloseWithoutSaving) {
    // All three write bits. Removing them makes the file read-only; adding them back lets it be
    // deleted.
    constexpr fs::perms kWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // Content the form must not replace when the file is read-only.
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
        // Each case starts with nothing at the path, clearing the previous case's file or folder.
        fs::remove_all(settingsFile_);
        if (c.readOnlyFile) {
            std::ofstream(settingsFile_, std::ios::binary) << mine;
            fs::permissions(settingsFile_, kWrite, fs::perm_options::remove);
        } else {
            // A folder with a child stands at the settings path, so writing it as a file fails.
            fs::create_directories(settingsFile_ / "occupied");
        }
        // A previous "yes" case hid the window, so it is shown again.
        form_->show();
        QString shown;
        bool defaultIsNo = false;
        // btnSyuryoClick blocks in the modal box. This timer fires inside that box's event loop
        // and answers it. Return presses the default button, which the test expects to be No.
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
        // Returns only after the singleShot has answered the box.
        form_->btnSyuryoClick();
        // Answering No keeps the window visible; Yes closes it.
        EXPECT_EQ(form_->isVisible(), !c.answerYes);
        EXPECT_TRUE(defaultIsNo);
        // The first line names the absolute path and the last asks the question. The read-only
        // wording appears only for the read-only file.
        const QStringList lines = shown.split(u'\n');
        ASSERT_GE(lines.size(), 2) << shown.toStdString();
        EXPECT_EQ(lines.first(), path + QStringLiteral(" に書き込めません."));
        EXPECT_EQ(shown.contains(QStringLiteral("読み取り専用")), c.readOnlyFile);
        EXPECT_EQ(lines.last(), QStringLiteral("設定を保存せずに終了しますか？"));
        if (c.readOnlyFile) {
            std::ifstream in(settingsFile_, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), mine);
            // The file's content and its missing write bits are both unchanged.
            EXPECT_EQ(fs::status(settingsFile_).permissions() & kWrite, fs::perms::none);
            // Write permission is given back so that the next case and TearDown can delete the
            // file.
            fs::permissions(settingsFile_, kWrite, fs::perm_options::add);
        }
    }
    fs::remove_all(settingsFile_);
}

TEST_F(TForm1Test, FrameColourFollowsWakuIroSet) {
    form_->wakuIroSet(0xFFFF0000);
    // wakuIroSet updates the global colour and the frame's colour together.
    EXPECT_EQ(wakuIro, 0xFFFF0000u);
    EXPECT_EQ(form_->Selection1->color().rgba(), 0xFFFF0000u);
}

}  // namespace
}  // namespace tessarin
