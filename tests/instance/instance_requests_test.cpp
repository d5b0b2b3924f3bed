// What the running program does for the commands of other processes and what it answers: the
// main window offscreen, with the About and shortcut windows, over a scripted capture back-end;
// pictures pinned from a file or the clipboard.
#include "instance/instance_requests.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "capture/fakes/fake_graphics_api.h"
#include "dialogs/about_window.h"
#include "dialogs/shortcut_keys_window.h"
#include "main_window/main_window.h"
#include "pins/pin_board.h"
#include "pins/pin_window.h"
#include "platform/fake_key_state.h"
#include "test_application.h"
#include "widgets/front_dialog.h"

namespace tessarin {
namespace {

namespace fs = std::filesystem;
using testing::FakeFrame;
using testing::FakeGraphicsApi;
using testing::FakeState;

// The capture-mode reason, shared by the refusal test's case.
const QString kCaptureMode =
    QStringLiteral("it is in capture mode ([Esc] there returns to the tool bar)");

class InstanceRequests : public ::testing::Test {
  protected:
    void SetUp() override {
        test::testApplication();
        settingsFile_ = MainWindow::settingsPath();
        // Removing the settings file before each test means it exists afterwards only if this
        // test's commands wrote it.
        fs::remove_all(settingsFile_);
        form1_ = std::make_unique<MainWindow>();
        // Code under test reaches the windows through these global pointers, so they point at the
        // fixture's objects until TearDown clears them.
        theMainWindow = form1_.get();
        // The factory reads the flags only when a capture starts, so a test sets them before
        // asking for the command that captures.
        form1_->setCaptureFactory([this](int monitor, const DesktopRect& rect, CaptureUse) {
            auto state = std::make_shared<FakeState>();
            // The desktop's portal: the picture is asked for, and it may never come.
            state->asksTheDesktop = askTheDesktop_;
            // A silent desktop leaves the capture waiting for an answer and, with no frames given,
            // no picture ever comes.
            if (desktopSilent_) state->progress = CaptureProgress::AwaitingDesktop;
            auto api = std::make_unique<FakeGraphicsApi>(state);
            api->outputs = {rect};
            // The fake frame has the size of the primary screen.
            const QSize s = QGuiApplication::primaryScreen()->geometry().size();
            FakeFrame frame;
            frame.width = s.width();
            frame.height = s.height();
            if (!desktopSilent_) api->frames = {frame};
            if (refuseCapture_)
                api->failAlways[FakeGraphicsApi::Step::DuplicateOutput] = kGraphicsUnsupported;
            return std::make_unique<DesktopDuplication>(std::move(api), monitor, rect);
        });
        form1_->setKeyState(std::make_unique<FakeKeyState>());
        // With both timers stopped, the tests drive captureTick themselves and nothing runs behind
        // their back.
        form1_->keyPollTimer->stop();
        form1_->warmUpTimer->stop();
        form2_ = std::make_unique<AboutWindow>();
        theAboutWindow = form2_.get();
        form4_ = std::make_unique<ShortcutKeysWindow>();
        theShortcutKeysWindow = form4_.get();
        form1_->show();
        // The short wait lets the event loop process the show before the test starts.
        QTest::qWait(10);
    }

    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Closing leftover windows first keeps a dialog from one test out of the next.
            if (w->isVisible() && w != form1_.get()) w->close();
        }
        // Each global is cleared before its object is destroyed, so nothing can reach a deleted
        // window.
        theShortcutKeysWindow = nullptr;
        form4_.reset();
        theAboutWindow = nullptr;
        form2_.reset();
        form1_->hide();
        theMainWindow = nullptr;
        form1_.reset();
        fs::remove_all(settingsFile_);
    }

    InstanceAnswer ask(InstanceCommand command, const QByteArray& token = {}) {
        return answerInstanceRequest(*form1_, {command, token});
    }

    void enterCaptureMode() {
        form1_->captureButtonClicked();
        // The capture button only starts the timer; the explicit tick then enters capture mode at
        // once.
        ASSERT_TRUE(form1_->captureTimer->isActive());
        form1_->captureTick();
        ASSERT_TRUE(theMainWindow->inCaptureMode());
    }

    // Runs `check` while `open` shows a window of ours modally (it returns once `check` has
    // closed that window again).
    static void whileOpen(const std::function<void()>& open, const std::function<void()>& check) {
        // The timer fires inside the nested event loop that open starts for the modal window.
        QTimer::singleShot(50, [&] {
            check();
            // Both the active modal widget and the dialog in front are closed so that open can
            // return.
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            if (QDialog* front = dialogInFront()) front->reject();
        });
        open();
    }

    fs::path settingsFile_;
    bool refuseCapture_ = false;
    bool askTheDesktop_ = false;
    bool desktopSilent_ = false;
    std::unique_ptr<MainWindow> form1_;
    std::unique_ptr<AboutWindow> form2_;
    std::unique_ptr<ShortcutKeysWindow> form4_;
};

// While something stands in front of the tool bar, the three commands do nothing and say why.
TEST_F(InstanceRequests, CommandsRefuseWithTheReasonWhileTheyCannotAct) {
    struct Case {
        const char* name;
        // Each case's open sets up its blocker, calls the check while it stands, and then takes it
        // down.
        std::function<void(const std::function<void()>&)> open;  // calls its argument meanwhile
        QString reason;
    };
    const std::vector<Case> cases = {
        {"capture mode",
         [&](const std::function<void()>& check) {
             enterCaptureMode();
             check();
             form1_->returnToToolBar();
         },
         kCaptureMode},
        {"About window",
         [&](const auto& check) { whileOpen([] { theAboutWindow->exec(); }, check); },
         QStringLiteral("its About window is open")},
        {"shortcut window",
         [&](const auto& check) { whileOpen([] { theShortcutKeysWindow->exec(); }, check); },
         QStringLiteral("its shortcut key window is open")},
        {"save dialog",
         [&](const auto& check) {
             enterCaptureMode();
             whileOpen([&] { form1_->saveMenuClicked(); }, check);
             form1_->returnToToolBar();
         },
         QStringLiteral("its save dialog is open")},
        {"copy confirmation",
         [&](const auto& check) {
             enterCaptureMode();
             // Unlike the save dialog, the copy confirmation leaves this call running, so the
             // check follows directly.
             form1_->copyMenuClicked();
             check();
             form1_->returnToToolBar();
         },
         QStringLiteral("it shows a message that waits for an answer")},
        {"message over the tool bar",
         [&](const auto& check) {
             QMessageBox box(QMessageBox::Information, "Tessarin", "text", QMessageBox::Ok,
                             form1_.get());
             // open(), unlike exec(), returns at once with the box showing; the box goes away when
             // the lambda ends.
             box.open();
             check();
         },
         QStringLiteral("it shows a message that waits for an answer")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // checked proves the check ran; a modal that never gave the timer a turn would leave it
        // false.
        bool checked = false;
        c.open([&] {
            checked = true;
            const bool capturing = theMainWindow->inCaptureMode();
            for (InstanceCommand command :
                 {InstanceCommand::Capture, InstanceCommand::Minimise, InstanceCommand::Quit}) {
                const InstanceAnswer a = ask(command);
                EXPECT_FALSE(a.done) << int(command);
                EXPECT_EQ(a.text, c.reason) << int(command);
            }
            // A refused command must leave capture mode, visibility and the minimised state as
            // they were.
            EXPECT_EQ(theMainWindow->inCaptureMode(), capturing);
            EXPECT_TRUE(form1_->isVisible());
            EXPECT_FALSE(form1_->isMinimized());
            // A refused Quit must not have saved settings, so the file the fixture removed is
            // still absent.
            EXPECT_FALSE(fs::exists(settingsFile_)) << "a refused --quit wrote the settings";
        });
        EXPECT_TRUE(checked);
        EXPECT_FALSE(theMainWindow->inCaptureMode());
    }
}

TEST_F(InstanceRequests, CommandsSayWhatWasDone) {
    InstanceAnswer a = ask(InstanceCommand::Capture);
    EXPECT_TRUE(a.done);
    EXPECT_EQ(a.text, "capture mode started");
    EXPECT_TRUE(theMainWindow->inCaptureMode());
    // The tick and the return bring the window back to the tool bar before the next command.
    form1_->captureTick();
    form1_->returnToToolBar();

    a = ask(InstanceCommand::Minimise);
    EXPECT_TRUE(a.done);
    EXPECT_EQ(a.text, "minimised the tool bar");
    EXPECT_TRUE(form1_->windowState() & Qt::WindowMinimized);
    // Minimising twice succeeds both times, but the second answer says nothing changed.
    a = ask(InstanceCommand::Minimise);
    EXPECT_EQ(a.text, "the tool bar was minimised already");

    // A second start: the tool bar comes back from the task bar.
    a = ask(InstanceCommand::Show);
    EXPECT_TRUE(a.done);
    EXPECT_EQ(a.text,
              "already running on this desktop: restored its minimised tool bar and "
              "brought it forward");
    EXPECT_FALSE(form1_->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(form1_->isVisible());
    // A Show while not minimised only brings the tool bar forward, and says so.
    EXPECT_EQ(ask(InstanceCommand::Show).text,
              "already running on this desktop: brought its tool bar forward");

    a = ask(InstanceCommand::Quit);
    EXPECT_TRUE(a.done);
    EXPECT_EQ(a.text, "closed; the settings are saved");
    EXPECT_FALSE(form1_->isVisible());
    // A successful Quit writes the settings file and hides the main window.
    EXPECT_TRUE(fs::exists(settingsFile_));
}

TEST_F(InstanceRequests, ACaptureAskedOfTheDesktopSaysSo) {
    // The picture comes when the desktop answers: the answer must not claim it is there.
    askTheDesktop_ = true;
    const InstanceAnswer a = ask(InstanceCommand::Capture);
    EXPECT_TRUE(a.done);
    // Asking the desktop still counts as done, but the answer says the picture is still to come.
    EXPECT_EQ(a.text,
              "capture mode started: asked the desktop for the picture; it shows once the "
              "desktop answers");
    form1_->returnToToolBar();
}

// The desktop never answers and the tool bar is out of sight (hidden on GNOME through
// XWayland): every command gets the user out of the wait.
TEST_F(InstanceRequests, WhileTheDesktopAnswersEveryCommandEndsTheWait) {
    askTheDesktop_ = true;
    desktopSilent_ = true;
    const QString cancelled =
        QStringLiteral("cancelled the capture that was waiting for the desktop's answer");
    struct Case {
        InstanceCommand command;
        QString text;
        bool visible, minimised;
    };
    // Every command cancels the wait; Minimise leaves the window visible but minimised, and Quit
    // hides it.
    const Case cases[] = {
        {InstanceCommand::Capture, cancelled + "; the tool bar is back", true, false},
        {InstanceCommand::Minimise, cancelled + " and minimised the tool bar", true, true},
        {InstanceCommand::Show,
         "already running on this desktop, waiting for the desktop's answer to a capture: " +
             cancelled + ": brought its tool bar forward",
         true, false},
        {InstanceCommand::Quit, QStringLiteral("closed; the settings are saved"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.command));
        // Each case starts again from a shown, unminimised window in a fresh wait.
        form1_->show();
        form1_->setWindowState(Qt::WindowNoState);
        enterCaptureMode();
        ASSERT_TRUE(form1_->awaitingDesktop());
        const InstanceAnswer a = ask(c.command);
        EXPECT_TRUE(a.done);
        EXPECT_EQ(a.text, c.text);
        EXPECT_FALSE(form1_->awaitingDesktop());
        EXPECT_FALSE(form1_->inCaptureMode());
        // Cancelling must also drop the capture object, so no request to the desktop is left
        // behind.
        EXPECT_EQ(form1_->currentCapture, nullptr) << "the desktop's request is not withdrawn";
        EXPECT_EQ(form1_->isVisible(), c.visible);
        EXPECT_EQ(form1_->isMinimized(), c.minimised);
    }
}

TEST_F(InstanceRequests, ACaptureThatCannotBeMadeIsRefused) {
    refuseCapture_ = true;
    const InstanceAnswer a = ask(InstanceCommand::Capture);
    EXPECT_FALSE(a.done);
    // With DuplicateOutput failing, Capture reports failure instead of entering capture mode.
    EXPECT_EQ(a.text, "the screen cannot be captured");
}

// Settings that cannot be written: --quit closes nothing and says so; the usual close follows,
// whose question lets the user decide on the screen.
TEST_F(InstanceRequests, QuitThatCannotSaveLeavesTheChoiceToTheUser) {
    // A directory standing at the settings path, with a subdirectory inside, makes the file
    // impossible to write.
    fs::create_directories(settingsFile_ / "occupied");
    const InstanceAnswer a = ask(InstanceCommand::Quit);
    EXPECT_FALSE(a.done);
    EXPECT_TRUE(a.text.startsWith("the settings file ")) << qPrintable(a.text);
    EXPECT_TRUE(
        a.text.endsWith("cannot be written; Tessarin asks on its screen whether to close "
                        "without saving"))
        << qPrintable(a.text);
    // A failed Quit closes nothing; the question is asked by the close that follows.
    EXPECT_TRUE(form1_->isVisible());
    QString asked;
    // The timer answers the close's question while the event loop runs below.
    QTimer::singleShot(100, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = box->text();
            box->button(QMessageBox::Yes)->click();
        }
    });
    // 300 ms lets the question appear and be answered before the checks.
    QTest::qWait(300);
    EXPECT_TRUE(asked.endsWith(QStringLiteral("設定を保存せずに終了しますか？")))
        << qPrintable(asked);
    EXPECT_FALSE(form1_->isVisible());
    // remove_all is needed because the settings path is now a directory.
    fs::remove_all(settingsFile_);
}

// `--pin FILE` and `--pin-clipboard`: a picture is pinned and said so; anything else is refused
// with the reason and pins nothing.
TEST_F(InstanceRequests, PinsAPictureFileOrRefusesWithTheReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A missing file whose name holds non-ASCII characters and a percent sign, which must appear
    // unchanged in the reason.
    const QString missing = dir.filePath(QStringLiteral("なし 100%.png"));
    // Text with a .png suffix, so the refusal must come from the contents and not the name.
    const QString notAPicture = dir.filePath(QStringLiteral("x.png"));
    {
        QFile f(notAPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just some text\n");
    }
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    // One different corner pixel would show a flipped, shifted or cropped picture.
    picture.setPixel(29, 19, qRgb(1, 2, 3));
    const QString png = dir.filePath(QStringLiteral("a b.png"));
    ASSERT_TRUE(picture.save(png));

    const auto askPin = [&](const QString& file) {
        return answerInstanceRequest(*form1_, {InstanceCommand::PinFile, {}, file});
    };
    struct Refusal {
        QString file;
        QString reason;
    };
    for (const Refusal& r :
         {Refusal{missing, missing + QStringLiteral(" が見つかりません")},
          Refusal{notAPicture, notAPicture + QStringLiteral(" は PNG でも JPEG でもありません")}}) {
        const InstanceAnswer a = askPin(r.file);
        EXPECT_FALSE(a.done) << qPrintable(r.file);
        // Each reason holds the path as it was given.
        EXPECT_EQ(a.text, r.reason);
        EXPECT_EQ(form1_->pinBoard->count(), 0) << qPrintable(r.file);
    }

    const InstanceAnswer a = askPin(png);
    EXPECT_TRUE(a.done);
    EXPECT_EQ(a.text, QStringLiteral("pinned ") + png);
    ASSERT_EQ(form1_->pinBoard->count(), 1);
    const PinWindow* pin = form1_->pinBoard->pins().first();
    EXPECT_TRUE(pin->isVisible());
    // Converting to RGB32 compares only the pixels, whatever format the pin holds.
    EXPECT_EQ(pin->picture().convertToFormat(QImage::Format_RGB32), picture);

    // Nothing that is a picture on the clipboard: refused, the pin alone stays.
    QGuiApplication::clipboard()->setText(QStringLiteral("not a picture"));
    const InstanceAnswer c = ask(InstanceCommand::PinClipboard);
    EXPECT_FALSE(c.done);
    EXPECT_FALSE(c.text.isEmpty());
    // The refused clipboard pin adds nothing, so the file's pin stays alone.
    EXPECT_EQ(form1_->pinBoard->count(), 1);
    // A picture there is pinned.
    QGuiApplication::clipboard()->setImage(picture);
    const InstanceAnswer d = ask(InstanceCommand::PinClipboard);
    EXPECT_TRUE(d.done) << qPrintable(d.text);
    // The clipboard picture becomes a second pin beside the first.
    EXPECT_EQ(form1_->pinBoard->count(), 2);
}

}  // namespace
}  // namespace tessarin
