/*
 * Tests TForm4, the shortcut-key window: the botan letter buttons on the pnlKii panel, the
 * edGenzai column as read at opening, the edHenkoG column of changes, the rbtn1 and rbtn2 action
 * choice and ColorComboBox1. Clicks and colour choices are checked against the globals keyMoji,
 * keyCode and kiiIro. The tests expect the stored letters G, S and X in gold at the start, and the
 * helpers read buttons and columns back as plain strings.
 */
#include "dialogs/tform4.h"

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

class TForm4Test : public test::MainWindowFixture {
  protected:
    // The first button whose text matches wins. On a miss it logs a non-fatal failure and returns
    // botan[0], so the calling test keeps running.
    static QPushButton* button(TForm4& form, QChar letter) {
        for (QPushButton* b : form.botan) {
            if (b->text() == letter) return b;
        }
        ADD_FAILURE() << "no button " << QString(letter).toStdString();
        return form.botan[0];
    }
    // Walks botan in keyboard order, so the result follows the grid rows, not the order of the
    // actions.
    static std::string disabledLetters(TForm4& form) {
        QString letters;
        for (QPushButton* b : form.botan) {
            if (!b->isEnabled()) letters += b->text();
        }
        return letters.toStdString();
    }
    // Reads the three edits in action order (capture, minimise, third).
    static std::string column(const std::array<QLineEdit*, 3>& edits) {
        return (edits[0]->text() + edits[1]->text() + edits[2]->text()).toStdString();
    }
    // Whether the button's face shows its text in (nearly) pure red.
    static bool showsRedText(QPushButton* b) {
        // Any pixel with red above 200 and green and blue below 60 counts; the form must be shown
        // first so the grab has a rendered face.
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

TEST_F(TForm4Test, LettersInUseAreDisabledAndShownInBothColumns) {
    TForm4 form;
    // Two spaces separate the name from the Japanese title.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tessarin  ショートカットキー設定"));
    EXPECT_EQ(form.size(), QSize(350, 380));
    // memArfa starts hidden.
    EXPECT_TRUE(form.memArfa->isHidden());
    EXPECT_TRUE(form.rbtn1->isChecked());

    // The keyboard grid: row starts and the last letter.
    struct Place {
        int n;
        const char* letter;
        QPoint pos;
    };
    // Each sample gives a button's index, letter and top-left corner: columns are 25 pixels apart
    // (P at 10 + 9 × 25 = 235), the rows start at y 10, 35 and 60, and each row starts further
    // right (10, 23, 33).
    for (const Place& p :
         {Place{1, "Q", {10, 10}}, Place{10, "P", {235, 10}}, Place{11, "A", {23, 35}},
          Place{19, "L", {223, 35}}, Place{20, "Z", {33, 60}}, Place{26, "M", {183, 60}}}) {
        QPushButton* b = form.botan[static_cast<std::size_t>(p.n - 1)];
        // Object names run btn1 to btn26 in the same order as botan.
        EXPECT_EQ(b->objectName(), QStringLiteral("btn%1").arg(p.n));
        EXPECT_EQ(b->text(), QString::fromLatin1(p.letter));
        EXPECT_EQ(b->geometry(), QRect(p.pos, QSize(24, 24))) << p.letter;
        EXPECT_EQ(b->parentWidget(), form.pnlKii);
    }

    // G, S and X are in use, so they are disabled; read in grid order they give "SGX".
    EXPECT_EQ(disabledLetters(form), "SGX");  // keyboard order
    EXPECT_EQ(column(form.edGenzai), "GSX");
    EXPECT_EQ(column(form.edHenkoG), "GSX");
    EXPECT_EQ(form.edHenkoG[2]->objectName(), QStringLiteral("edHen3"));
    // edGenzai sits in the column at x 150 and edHenkoG in the one at x 191, with rows 26 pixels
    // apart.
    EXPECT_EQ(form.edGenzai[1]->geometry(), QRect(150, 66, 24, 24));
    EXPECT_EQ(form.edHenkoG[2]->geometry(), QRect(191, 92, 24, 24));
    EXPECT_TRUE(form.edHenkoG[0]->isReadOnly());
    // An empty string means no text was reported as clipped.
    EXPECT_EQ(test::clippedTexts(&form), "");
}

TEST_F(TForm4Test, EnglishTextsFitTheirControls) {
    // The English translations must be loaded before the form is made, and they stay loaded for
    // the scope of english.
    test::InterfaceTranslations english(InterfaceLanguage::English);
    ASSERT_TRUE(english.loaded());
    TForm4 form;
    EXPECT_EQ(test::japaneseTexts(&form), "");
    EXPECT_EQ(test::clippedTexts(&form), "");
}

// With rbtn2 checked, a letter click changes entry 1 of keyMoji and keyCode; keyCode takes the
// upper-case letter's character code, 77 for M.
TEST_F(TForm4Test, LetterClickRewritesTheCheckedActionAndFreesTheOldLetter) {
    TForm4 form;
    form.show();
    form.rbtn2->click();
    button(form, u'M')->click();

    EXPECT_EQ(keyMoji, (std::array<std::string, 3>{"G", "M", "X"}));
    EXPECT_EQ(keyCode, (std::array<std::uint16_t, 3>{0x47, 77, 0x58}));
    // edHenkoG follows each change, while edGenzai keeps the opening values.
    EXPECT_EQ(column(form.edHenkoG), "GMX");
    EXPECT_EQ(column(form.edGenzai), "GSX");  // as read at start
    // S is given up, so it may be chosen again.
    EXPECT_EQ(disabledLetters(form), "GXM");

    // S was freed by the earlier change, so it can be taken back, which restores the start state.
    button(form, u'S')->click();
    EXPECT_EQ(keyMoji[1], "S");
    EXPECT_EQ(disabledLetters(form), "SGX");

    // rbtn1 aims at entry 0: Q replaces G there (key code 0x51), and G becomes free.
    form.rbtn1->click();
    button(form, u'Q')->click();
    EXPECT_EQ(keyMoji[0], "Q");
    EXPECT_EQ(keyCode[0], 0x51);
    EXPECT_EQ(disabledLetters(form), "QSX");
}

// A colour choice repaints every button, disabled ones included.
TEST_F(TForm4Test, ColourChoiceRecoloursEveryLetterDisabledOnesToo) {
    TForm4 form;
    form.show();
    QPushButton* enabled = button(form, u'Q');
    QPushButton* disabled = button(form, u'G');
    ASSERT_FALSE(disabled->isEnabled());
    EXPECT_FALSE(showsRedText(enabled));  // gold at start

    // setColor fires the combo's change handler, which writes kiiIro.
    form.ColorComboBox1->setColor(0xFFFF0000);  // as the user picking Red
    EXPECT_EQ(kiiIro, 0xFFFF0000u);
    EXPECT_TRUE(showsRedText(enabled));
    EXPECT_TRUE(showsRedText(disabled));
}

// A stored colour outside the list leaves the combo at entry 147, and the form keeps kiiIro
// unchanged.
TEST_F(TForm4Test, StoredColourAndLettersOutsideTheListStayAsRead) {
    kiiIro = 0x12345678;
    keyMoji = {"g", "S", "X"};
    TForm4 form;
    form.show();
    EXPECT_EQ(form.ColorComboBox1->currentIndex(), 147);
    EXPECT_EQ(kiiIro, 0x12345678u);
    // A lower-case g holds the G key: "G" cannot be given to another action as well.
    EXPECT_EQ(disabledLetters(form), "SGX");
    EXPECT_EQ(form.edGenzai[0]->text(), QStringLiteral("g"));
    EXPECT_EQ(form.edHenkoG[0]->text(), QStringLiteral("g"));
    form.rbtn2->click();
    // Clicking a disabled button has no effect in Qt, so keyMoji stays as stored.
    button(form, u'G')->click();  // disabled: nothing changes
    EXPECT_EQ(keyMoji, (std::array<std::string, 3>{"g", "S", "X"}));

    // Giving the capture action another letter frees the G key.
    form.rbtn1->click();
    // Once entry 0 takes Q, no entry holds G or g, so G is enabled again.
    button(form, u'Q')->click();
    EXPECT_EQ(disabledLetters(form), "QSX");
}

// A stored colour that is in the list selects its entry and paints the first letter button (Q) in
// it.
TEST_F(TForm4Test, StoredColourInTheListColoursTheLetters) {
    kiiIro = 0xFFFF0000;
    TForm4 form;
    form.show();
    EXPECT_EQ(form.ColorComboBox1->currentIndex(), namedColorIndexOf(0xFFFF0000));
    EXPECT_TRUE(showsRedText(form.botan[0]));
}

}  // namespace
}  // namespace tessarin
