/*
 * Drives AboutWindow against a fresh main window from the fixture. When the form is created, the
 * combo shows the entry for the stored frame colour, and the frame is recoloured only when that
 * colour has an entry other than Null. Picking an entry updates frameColour and the selection
 * frame at once. The radio buttons mirror keyPollTimer when the form is created and switch it when
 * clicked. The remaining tests cover the texts in Japanese and English, whether they fit their
 * controls, and the shortcut button opening the keys window modally.
 */
#include "dialogs/about_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTimer>

#include "dialog_fixture.h"
#include "dialogs/shortcut_keys_window.h"
#include "english_interface.h"
#include "tessarin_version.h"
#include "widgets/named_color_combo.h"

namespace tessarin {
namespace {

class AboutWindowTest : public test::MainWindowFixture {};

TEST_F(AboutWindowTest, CreationPutsTheStoredFrameColourBackOnlyWhenTheListHasIt) {
    struct Case {
        const char* name;
        TAlphaColor stored;
        int entry;
        QRgb selection;  // the frame's colour afterwards; black means the handler did not run
    };
    // An unmatched colour and a transparent one both end on Null (147) with the frame left black,
    // so the handler did not run; frameColour is checked unchanged in every case, so 0x12345678 is
    // not overwritten with Null's 0. Cyan shows Aqua because the lowest matching index wins.
    const Case cases[] = {
        {"default blue", 0xFF0000FF, 9, 0xFF0000FF},
        {"colour in no entry", 0x12345678, 147, 0xFF000000},
        {"transparent, already Null", 0x00000000, 147, 0xFF000000},
        {"cyan shows Aqua", 0xFF00FFFF, 2, 0xFF00FFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameColour = c.stored;
        // Reset to black before each construction, so any recolour comes from this form alone.
        theMainWindow->selectionFrame->setColor(Qt::black);
        AboutWindow form;
        EXPECT_EQ(form.colourCombo->currentIndex(), c.entry);
        EXPECT_EQ(frameColour, c.stored);
        EXPECT_EQ(theMainWindow->selectionFrame->color().rgba(), c.selection);
    }
}

TEST_F(AboutWindowTest, ColourChoiceRecolursTheFrameAtOnce) {
    AboutWindow form;
    // Gold is index 51, 0xFFFFD700, as the colour-table test also pins; a change made from code
    // fires the handler just like one made by the user.
    form.colourCombo->setCurrentIndex(51);  // as the user picking Gold
    EXPECT_EQ(frameColour, 0xFFFFD700u);
    EXPECT_EQ(theMainWindow->selectionFrame->color().rgba(), 0xFFFFD700u);
    form.colourCombo->setCurrentIndex(147);  // Null: a transparent frame, stored like any
    EXPECT_EQ(frameColour, 0u);
    EXPECT_EQ(theMainWindow->selectionFrame->color().alpha(), 0);
}

TEST_F(AboutWindowTest, RadioButtonsFollowTheKeyTimerAtCreationAndSwitchIt) {
    // The timer is set before the form is built, because the buttons take its state only at
    // creation.
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "monitoring on" : "monitoring off");
        if (active) {
            theMainWindow->keyPollTimer->start();
        } else {
            theMainWindow->keyPollTimer->stop();
        }
        AboutWindow form;
        EXPECT_EQ(form.keyMonitoringOn->isChecked(), active);
        EXPECT_EQ(form.keyMonitoringOff->isChecked(), !active);
        EXPECT_EQ(theMainWindow->keyPollTimer->isActive(),
                  active);  // checking from code ran nothing
    }

    AboutWindow form;
    form.show();
    // The form is shown before clicking, so the clicks reach visible buttons.
    form.keyMonitoringOn->click();
    EXPECT_TRUE(theMainWindow->keyPollTimer->isActive());
    form.keyMonitoringOff->click();
    EXPECT_FALSE(theMainWindow->keyPollTimer->isActive());
    EXPECT_FALSE(form.keyMonitoringOn->isChecked());
    form.keyMonitoringOff->click();  // the checked one again: still off
    EXPECT_FALSE(theMainWindow->keyPollTimer->isActive());

    // Closing only hides the window; the next showing has the same state.
    form.close();
    EXPECT_FALSE(form.isVisible());
    form.show();
    EXPECT_TRUE(form.keyMonitoringOff->isChecked());
    EXPECT_FALSE(theMainWindow->keyPollTimer->isActive());
}

TEST_F(AboutWindowTest, ShowsNameAndHelpText) {
    AboutWindow form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("about Tessarin "));
    // Fixed window size; clippedTexts measures each control against the room its fixed size
    // leaves.
    EXPECT_EQ(form.size(), QSize(625, 536));
    EXPECT_EQ(form.programNameLabel->text(), QStringLiteral("Tessarin V" TESSARIN_VERSION));
    const QTextDocument* doc = form.descriptionText->document();
    // 32 blocks: the version line, a blank, the description lines and a trailing blank at 31.
    ASSERT_EQ(doc->blockCount(), 32);
    EXPECT_EQ(doc->findBlockByNumber(0).text(), QStringLiteral("Tessarin V" TESSARIN_VERSION));
    EXPECT_EQ(doc->findBlockByNumber(1).text(), QString());
    EXPECT_EQ(doc->findBlockByNumber(2).text(),
              QStringLiteral("デスクトップ画面の部分キャプチャーソフトです。"));
    EXPECT_EQ(doc->findBlockByNumber(30).text(),
              QStringLiteral("・ショートカットキーのアルファベット文字を替える"));
    EXPECT_EQ(doc->findBlockByNumber(31).text(), QString());
    EXPECT_TRUE(form.descriptionText->isReadOnly());
    EXPECT_FALSE(form.logoView->pixmap().isNull());
    EXPECT_EQ(test::clippedTexts(&form), "");
}

TEST_F(AboutWindowTest, EnglishTextsFitTheirControls) {
    // The English translation stays loaded for the form's lifetime; any Japanese text left over or
    // any clipped English text fails the test.
    test::InterfaceTranslations english(InterfaceLanguage::English);
    ASSERT_TRUE(english.loaded());
    AboutWindow form;
    EXPECT_EQ(test::japaneseTexts(&form), "");
    EXPECT_EQ(test::clippedTexts(&form), "");
    EXPECT_EQ(form.descriptionText->document()->firstBlock().text(),
              QStringLiteral("Tessarin V" TESSARIN_VERSION));
}

TEST_F(AboutWindowTest, ShortcutButtonOpensTheKeyWindowModally) {
    AboutWindow form;
    ShortcutKeysWindow form4;
    // The About window reaches the keys window through theShortcutKeysWindow, which is reset
    // before form4 goes out of scope.
    theShortcutKeysWindow = &form4;
    form.show();
    bool shownModal = false;
    // A zero-delay timer runs inside the modal loop that the click starts; closing form4 ends that
    // loop so click returns.
    QTimer::singleShot(0, &form4, [&] {
        shownModal = form4.isVisible() && form4.isModal();
        form4.close();
    });
    form.shortcutKeysButton->click();
    theShortcutKeysWindow = nullptr;
    EXPECT_TRUE(shownModal);
    // The About window stays open behind the modal window.
    EXPECT_TRUE(form.isVisible());
}

}  // namespace
}  // namespace tessarin
