/*
 * Tests the shortcut-key window, which shows the 26 letter buttons as a keyboard grid, two
 * read-only columns with the three actions' letters, one as read at opening and one with the
 * changes, radio buttons choosing the action to change, and a colour combo for the letters. The
 * tests start from the letters G, S and X and gold letters. They drive the form through its public
 * widgets and check the globals shortcutLetters, shortcutKeyCodes and letterColour. Helpers find a
 * button by its letter, list the disabled letters and read one column as a string.
 */
#include "dialogs/shortcut_keys_window.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "colors/named_colors.h"
#include "dialog_fixture.h"
#include "english_interface.h"
#include "widgets/named_color_combo.h"

namespace tessarin {
namespace {

class ShortcutKeysWindowTest : public test::MainWindowFixture {
  protected:
    // Returns the first letter button whose text is the letter. When none matches, it records a
    // non-fatal failure and returns the first button, so the test goes on without a null pointer.
    static QPushButton* button(ShortcutKeysWindow& form, QChar letter) {
        for (QPushButton* b : form.letterButtons) {
            if (b->text() == letter) return b;
        }
        ADD_FAILURE() << "no button " << QString(letter).toStdString();
        return form.letterButtons[0];
    }
    // Collects disabled letters in letterButtons order, which is keyboard order (Q to P, A to L, Z
    // to M), not action order.
    static std::string disabledLetters(ShortcutKeysWindow& form) {
        QString letters;
        for (QPushButton* b : form.letterButtons) {
            if (!b->isEnabled()) letters += b->text();
        }
        return letters.toStdString();
    }
    // Joins the three edits in action order, so the start state reads "GSX".
    static std::string column(const std::array<QLineEdit*, 3>& edits) {
        return (edits[0]->text() + edits[1]->text() + edits[2]->text()).toStdString();
    }
    // Whether the button's face shows its text in (nearly) pure red.
    static bool showsRedText(QPushButton* b) {
        // grab() renders the widget, so callers show the form first; a pixel counts as red when
        // red is above 200 and green and blue are below 60.
        const QImage face = b->grab().toImage();
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x) {
                const QColor c = face.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 60 && c.blue() < 60) return true;
            }
        }
        return false;
    }
};

TEST_F(ShortcutKeysWindowTest, LettersInUseAreDisabledAndShownInBothColumns) {
    ShortcutKeysWindow form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tessarin  ショートカットキー設定"));
    // The title holds two spaces after the name.
    EXPECT_EQ(form.size(), QSize(350, 380));
    EXPECT_TRUE(form.letterNote->isHidden());
    EXPECT_TRUE(form.captureActionRadio->isChecked());

    // The keyboard grid: row starts and the last letter.
    struct Place {
        int n;
        const char* letter;
        QPoint pos;
    };
    // Buttons step 25 pixels across and rows step 25 down: Q at x 10 and P at 10 + 9 × 25 = 235;
    // the second row starts at 23 (L at 23 + 8 × 25 = 223); the third starts at 33 (M at 33 + 6 ×
    // 25 = 183).
    for (const Place& p :
         {Place{1, "Q", {10, 10}}, Place{10, "P", {235, 10}}, Place{11, "A", {23, 35}},
          Place{19, "L", {223, 35}}, Place{20, "Z", {33, 60}}, Place{26, "M", {183, 60}}}) {
        QPushButton* b = form.letterButtons[static_cast<std::size_t>(p.n - 1)];
        EXPECT_EQ(b->objectName(), QStringLiteral("btn%1").arg(p.n));
        EXPECT_EQ(b->text(), QString::fromLatin1(p.letter));
        EXPECT_EQ(b->geometry(), QRect(p.pos, QSize(24, 24))) << p.letter;
        EXPECT_EQ(b->parentWidget(), form.letterColourPanel);
    }

    // S, G and X are held by actions, so they are disabled; keyboard order gives "SGX", while the
    // columns list the same letters by action as "GSX".
    EXPECT_EQ(disabledLetters(form), "SGX");  // keyboard order
    EXPECT_EQ(column(form.currentLetterEdits), "GSX");
    EXPECT_EQ(column(form.newLetterEdits), "GSX");
    EXPECT_EQ(form.newLetterEdits[2]->objectName(), QStringLiteral("edHen3"));
    // The current column sits at x 150 and the new one at x 191; the rows are 26 pixels apart (66,
    // then 92).
    EXPECT_EQ(form.currentLetterEdits[1]->geometry(), QRect(150, 66, 24, 24));
    EXPECT_EQ(form.newLetterEdits[2]->geometry(), QRect(191, 92, 24, 24));
    EXPECT_TRUE(form.newLetterEdits[0]->isReadOnly());
    // An empty result means no control's text was reported as cut off.
    EXPECT_EQ(test::clippedTexts(&form), "");
}

TEST_F(ShortcutKeysWindowTest, EnglishTextsFitTheirControls) {
    // The translations stay loaded while english lives, so the form must be built after it.
    test::InterfaceTranslations english(InterfaceLanguage::English);
    ASSERT_TRUE(english.loaded());
    ShortcutKeysWindow form;
    EXPECT_EQ(test::japaneseTexts(&form), "");
    EXPECT_EQ(test::clippedTexts(&form), "");
}

// Clicking a letter while the second action's radio is checked changes only index 1: its letter
// becomes "M" and its key code 77, the upper-case letter's character code.
TEST_F(ShortcutKeysWindowTest, LetterClickRewritesTheCheckedActionAndFreesTheOldLetter) {
    ShortcutKeysWindow form;
    form.show();
    form.minimiseActionRadio->click();
    button(form, u'M')->click();

    // Only index 1 changes; the first and third entries keep G and X.
    EXPECT_EQ(shortcutLetters, (std::array<std::string, 3>{"G", "M", "X"}));
    EXPECT_EQ(shortcutKeyCodes, (std::array<std::uint16_t, 3>{0x47, 77, 0x58}));
    // Only the new column follows the change; the current column keeps what was read when the form
    // opened.
    EXPECT_EQ(column(form.newLetterEdits), "GMX");
    EXPECT_EQ(column(form.currentLetterEdits), "GSX");  // as read at start
    // S is given up, so it may be chosen again.
    EXPECT_EQ(disabledLetters(form), "GXM");

    button(form, u'S')->click();
    EXPECT_EQ(shortcutLetters[1], "S");
    // Choosing S again brings back the start state and its disabled set.
    EXPECT_EQ(disabledLetters(form), "SGX");

    // Switching the radio moves the target to index 0, so Q replaces G and frees the G button.
    form.captureActionRadio->click();
    button(form, u'Q')->click();
    EXPECT_EQ(shortcutLetters[0], "Q");
    EXPECT_EQ(shortcutKeyCodes[0], 0x51);
    EXPECT_EQ(disabledLetters(form), "QSX");
}

// The colour applies to disabled buttons as well as enabled ones, so a disabled letter also shows
// the chosen colour.
TEST_F(ShortcutKeysWindowTest, ColourChoiceRecoloursEveryLetterDisabledOnesToo) {
    ShortcutKeysWindow form;
    form.show();
    QPushButton* enabled = button(form, u'Q');
    QPushButton* disabled = button(form, u'G');
    ASSERT_FALSE(disabled->isEnabled());
    EXPECT_FALSE(showsRedText(enabled));  // gold at start

    // setColor goes through the combo's change handler, which writes letterColour at once.
    form.colourCombo->setColor(0xFFFF0000);  // as the user picking Red
    EXPECT_EQ(letterColour, 0xFFFF0000u);
    EXPECT_TRUE(showsRedText(enabled));
    EXPECT_TRUE(showsRedText(disabled));
}

// A stored colour that matches no named entry leaves the combo at index 147, and opening the form
// does not overwrite letterColour.
TEST_F(ShortcutKeysWindowTest, StoredColourAndLettersOutsideTheListStayAsRead) {
    letterColour = 0x12345678;
    shortcutLetters = {"g", "S", "X"};
    ShortcutKeysWindow form;
    form.show();
    EXPECT_EQ(form.colourCombo->currentIndex(), 147);
    EXPECT_EQ(letterColour, 0x12345678u);
    // A lower-case g holds the G key: "G" cannot be given to another action as well.
    EXPECT_EQ(disabledLetters(form), "SGX");
    EXPECT_EQ(form.currentLetterEdits[0]->text(), QStringLiteral("g"));
    EXPECT_EQ(form.newLetterEdits[0]->text(), QStringLiteral("g"));
    form.minimiseActionRadio->click();
    // QAbstractButton::click does nothing on a disabled button, so the letters stay as stored.
    button(form, u'G')->click();  // disabled: nothing changes
    EXPECT_EQ(shortcutLetters, (std::array<std::string, 3>{"g", "S", "X"}));

    // Giving the capture action another letter frees the G key.
    form.captureActionRadio->click();
    button(form, u'Q')->click();
    EXPECT_EQ(disabledLetters(form), "QSX");
}

// A stored colour that is in the list selects its entry and paints the letters in it.
TEST_F(ShortcutKeysWindowTest, StoredColourInTheListColoursTheLetters) {
    letterColour = 0xFFFF0000;
    ShortcutKeysWindow form;
    form.show();
    EXPECT_EQ(form.colourCombo->currentIndex(), namedColorIndexOf(0xFFFF0000));
    EXPECT_TRUE(showsRedText(form.letterButtons[0]));
}

}  // namespace
}  // namespace tessarin
