/*
 * Tests TForm2, the about window. Its colour combo drives the global wakuIro and the frame colour
 * of Form1->Selection1. Its two radio buttons start and stop Form1's key timer TtimKeyGet. It
 * shows the name, version and help text, and Button1 opens the shortcut-key window Form4. Each
 * test builds its own form on the fixture's main window and reads those globals and widgets back.
 */
#include "dialogs/tform2.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTimer>

#include "dialog_fixture.h"
#include "dialogs/tform4.h"
#include "english_interface.h"
#include "tessarin_version.h"
#include "widgets/named_color_combo.h"

namespace tessarin {
namespace {

class TForm2Test : public test::MainWindowFixture {};

// Selection1 is set to black before each form is built: a frame still black afterwards shows the
// combo's change handler did not run during creation.
TEST_F(TForm2Test, CreationPutsTheStoredFrameColourBackOnlyWhenTheListHasIt) {
    struct Case {
        const char* name;
        TAlphaColor stored;
        int entry;
        QRgb selection;  // the frame's colour afterwards; black means the handler did not run
    };
    // Entry 147 is the one with no colour, named Null below. A stored colour missing from the list
    // leaves the combo there with no change signal, and a transparent stored colour finds the
    // combo already at that entry.
    const Case cases[] = {
        {"default blue", 0xFF0000FF, 9, 0xFF0000FF},
        {"colour in no entry", 0x12345678, 147, 0xFF000000},
        {"transparent, already Null", 0x00000000, 147, 0xFF000000},
        {"cyan shows Aqua", 0xFF00FFFF, 2, 0xFF00FFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wakuIro = c.stored;
        Form1->Selection1->setColor(Qt::black);
        TForm2 form;
        EXPECT_EQ(form.ColorComboBox1->currentIndex(), c.entry);
        // In every case creation leaves the stored colour as it was, even when the combo shows
        // Null.
        EXPECT_EQ(wakuIro, c.stored);
        EXPECT_EQ(Form1->Selection1->color().rgba(), c.selection);
    }
}

TEST_F(TForm2Test, ColourChoiceRecolursTheFrameAtOnce) {
    TForm2 form;
    // Index 51 is Gold in the list; choosing it writes wakuIro and recolours the frame in the same
    // call.
    form.ColorComboBox1->setCurrentIndex(51);  // as the user picking Gold
    EXPECT_EQ(wakuIro, 0xFFFFD700u);
    EXPECT_EQ(Form1->Selection1->color().rgba(), 0xFFFFD700u);
    // Choosing Null stores 0 and gives the frame an alpha of 0, the same path as any other entry.
    form.ColorComboBox1->setCurrentIndex(147);  // Null: a transparent frame, stored like any
    EXPECT_EQ(wakuIro, 0u);
    EXPECT_EQ(Form1->Selection1->color().alpha(), 0);
}

// At creation the radios take the timer's state. Checking them from code must not start or stop
// the timer, which the third check proves for both states.
TEST_F(TForm2Test, RadioButtonsFollowTheKeyTimerAtCreationAndSwitchIt) {
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "monitoring on" : "monitoring off");
        if (active) {
            Form1->TtimKeyGet->start();
        } else {
            Form1->TtimKeyGet->stop();
        }
        TForm2 form;
        EXPECT_EQ(form.rbtnKiiOn->isChecked(), active);
        EXPECT_EQ(form.rbtnKiiOff->isChecked(), !active);
        EXPECT_EQ(Form1->TtimKeyGet->isActive(), active);  // checking from code ran nothing
    }

    TForm2 form;
    form.show();
    // User clicks do switch the timer: on starts it, off stops it.
    form.rbtnKiiOn->click();
    EXPECT_TRUE(Form1->TtimKeyGet->isActive());
    form.rbtnKiiOff->click();
    EXPECT_FALSE(Form1->TtimKeyGet->isActive());
    EXPECT_FALSE(form.rbtnKiiOn->isChecked());
    // Clicking an already checked radio changes no check state, so the timer stays stopped.
    form.rbtnKiiOff->click();  // the checked one again: still off
    EXPECT_FALSE(Form1->TtimKeyGet->isActive());

    // Closing only hides the window; the next showing has the same state.
    form.close();
    EXPECT_FALSE(form.isVisible());
    form.show();
    EXPECT_TRUE(form.rbtnKiiOff->isChecked());
    EXPECT_FALSE(Form1->TtimKeyGet->isActive());
}

TEST_F(TForm2Test, ShowsNameAndHelpText) {
    TForm2 form;
    // The title ends with a space.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("about Tessarin "));
    EXPECT_EQ(form.size(), QSize(625, 536));
    EXPECT_EQ(form.lblExeName->text(), QStringLiteral("Tessarin V" TESSARIN_VERSION));
    const QTextDocument* doc = form.Memo1->document();
    // Thirty-two blocks: the version line, an empty line, the description and the feature list,
    // with an empty last block after the final line break.
    ASSERT_EQ(doc->blockCount(), 32);
    EXPECT_EQ(doc->findBlockByNumber(0).text(), QStringLiteral("Tessarin V" TESSARIN_VERSION));
    EXPECT_EQ(doc->findBlockByNumber(1).text(), QString());
    EXPECT_EQ(doc->findBlockByNumber(2).text(),
              QStringLiteral("デスクトップ画面の部分キャプチャーソフトです。"));
    EXPECT_EQ(doc->findBlockByNumber(30).text(),
              QStringLiteral("・ショートカットキーのアルファベット文字を替える"));
    EXPECT_EQ(doc->findBlockByNumber(31).text(), QString());
    EXPECT_TRUE(form.Memo1->isReadOnly());
    // A non-null pixmap shows the picture was loaded.
    EXPECT_FALSE(form.ImageViewer1->pixmap().isNull());
    EXPECT_EQ(test::clippedTexts(&form), "");
}

TEST_F(TForm2Test, EnglishTextsFitTheirControls) {
    test::InterfaceTranslations english(InterfaceLanguage::English);
    ASSERT_TRUE(english.loaded());
    TForm2 form;
    EXPECT_EQ(test::japaneseTexts(&form), "");
    EXPECT_EQ(test::clippedTexts(&form), "");
    // The version line stays the same in English, since it is built from the name and
    // TESSARIN_VERSION.
    EXPECT_EQ(form.Memo1->document()->firstBlock().text(),
              QStringLiteral("Tessarin V" TESSARIN_VERSION));
}

// Form4 is set to a window on the stack for this test and reset to null afterwards, so later code
// never sees a pointer to a destroyed window.
TEST_F(TForm2Test, ShortcutButtonOpensTheKeyWindowModally) {
    TForm2 form;
    TForm4 form4;
    Form4 = &form4;
    form.show();
    bool shownModal = false;
    // The zero-delay timer runs only inside an event loop. When Button1 opens Form4 in its own
    // blocking loop, the lambda sees it shown and modal and closes it, which lets click() return.
    // If the window were not run modally, the lambda would not run before the checks and
    // shownModal would stay false.
    QTimer::singleShot(0, &form4, [&] {
        shownModal = form4.isVisible() && form4.isModal();
        form4.close();
    });
    form.Button1->click();
    Form4 = nullptr;
    EXPECT_TRUE(shownModal);
    // Opening the key window leaves the about window shown.
    EXPECT_TRUE(form.isVisible());
}

}  // namespace
}  // namespace tessarin
