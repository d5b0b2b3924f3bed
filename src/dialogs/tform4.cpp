/*
 * Builds the shortcut key window over the shared values keyMoji, keyCode and kiiIro. The
 * constructor lays out the labels, the three action radios in pnlSentak and the colour list, and
 * fits the fonts once polished. FormCreate then fixes and centres the window, makes the letter
 * buttons in pnlKii from memArfa's lines and the two rows of key edits, loads the stored letters
 * and colour, and calls desktopShortcutsCreate. A letter click fills the checked action's row in
 * edHenkoG, rewrites all three stored letters and codes, disables the letters in use and emits
 * lettersChanged.
 */
#include "dialogs/tform4.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

#include "dialogs/fit_text.h"
#include "widgets/error_report.h"
#include "widgets/named_color_combo.h"

namespace tessarin {

TForm4* Form4 = nullptr;

namespace {
// Labels are children of parent and are deleted with it; the size is in pixels to match the pixel
// layout.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry,
                  int pixelSize) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    label->setFont(f);
    return label;
}

QRadioButton* makeRadio(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(QString::fromLatin1(name));
    radio->setGeometry(geometry);
    QFont f = radio->font();
    f.setPixelSize(14);
    radio->setFont(f);
    return radio;
}

// Position of letter button n (1 to 26) inside pnlKii: rows of 10, 9 and 7 letters.
QPoint letterPosition(int n) {
    const int row = n <= 10 ? 1 : (n <= 19 ? 2 : 3);
    const int shift = row == 1 ? 0 : (row == 2 ? -237 : -452);
    // Rows step 25 px, and the shifts indent rows 2 and 3 by 13 and 23 px: n 11 lands at (23, 35),
    // n 19 at (223, 35) and n 20 at (33, 60).
    return {10 + 25 * (n - 1) + shift, 10 + 25 * (row - 1)};
}

// Style sheet text colour; a widget's own sheet holds in every state, disabled included.
QString textColorSheet(TAlphaColor iro) {
    // Example: 0x80FFFFFF, half-transparent white, gives rgba(255, 255, 255, 128).
    const QColor c = QColor::fromRgba(iro);
    return QStringLiteral("QPushButton { color: rgba(%1, %2, %3, %4); }")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}
}  // namespace

TForm4::TForm4(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(tr("Tessarin  ショートカットキー設定"));

    Label6 = makeLabel(this, "Label6", tr("ショートカットキー[Ctrl]+[Alt]+アルファベットの設定"),
                       QRect(17, 8, 321, 17), 16);

    pnlSentak = new QFrame(this);
    pnlSentak->setObjectName(QStringLiteral("pnlSentak"));
    pnlSentak->setGeometry(17, 33, 232, 128);
    Label7 = makeLabel(pnlSentak, "Label7", tr("現在のキー  >"), QRect(57, 5, 83, 25), 14);
    Label8 = makeLabel(pnlSentak, "Label8", tr("変更後のキー"), QRect(138, 9, 88, 17), 14);
    rbtn1 = makeRadio(pnlSentak, "rbtn1", tr("画面選択モードに移行"), QRect(7, 40, 144, 19));
    rbtn2 = makeRadio(pnlSentak, "rbtn2", tr("Tessarinを最小化"), QRect(8, 67, 143, 19));
    rbtn3 = makeRadio(pnlSentak, "rbtn3", tr("Tessarinを閉じる"), QRect(7, 94, 144, 19));
    // One of the exclusive radios is checked from the start, so botanClick finds a row to fill.
    rbtn1->setChecked(true);
    Label2 = makeLabel(pnlSentak, "Label2", QStringLiteral(">"), QRect(179, 41, 17, 17), 14);
    Label3 = makeLabel(pnlSentak, "Label3", QStringLiteral(">"), QRect(179, 68, 17, 17), 14);
    Label4 = makeLabel(pnlSentak, "Label4", QStringLiteral(">"), QRect(179, 93, 17, 17), 14);

    Label1 = makeLabel(this, "Label1", tr("変更後のキー指定"), QRect(17, 169, 136, 17), 16);
    pnlKii = new QFrame(this);
    pnlKii->setObjectName(QStringLiteral("pnlKii"));
    pnlKii->setGeometry(17, 194, 270, 95);
    Label10 = makeLabel(this, "Label10", tr("キーの文字色"), QRect(17, 297, 91, 17), 16);

    ColorComboBox1 = new NamedColorComboBox(this);
    ColorComboBox1->setObjectName(QStringLiteral("ColorComboBox1"));
    ColorComboBox1->setGeometry(116, 297, 171, 22);

    memArfa = new QPlainTextEdit(this);
    memArfa->setObjectName(QStringLiteral("memArfa"));
    memArfa->setGeometry(384, 64, 73, 273);
    // memArfa supplies the button texts: line n - 1 names button n.
    memArfa->setPlainText(
        QStringLiteral("Q\nW\nE\nR\nT\nY\nU\nI\nO\nP\nA\nS\nD\nF\nG\nH\nJ\nK\nL\n"
                       "Z\nX\nC\nV\nB\nN\nM"));

    // The style sheet's font family is in force once polished; only then can texts be fitted.
    ensurePolished();
    for (QLabel* label : {Label6, Label7, Label8, Label1, Label10}) {
        fitFontToWidth(label, label->text(), label->width());
    }
    for (QRadioButton* radio : {rbtn1, rbtn2, rbtn3}) {
        fitFontToWidth(radio, radio->text(), radioTextWidth(radio));
    }

    // Letter buttons get their handlers as they are made in botanCreate.
    connect(ColorComboBox1, &NamedColorComboBox::colorChanged, this,
            [this] { runGuarded(this, [this] { ColorComboBox1Change(); }); });

    FormCreate();
}

void TForm4::FormCreate() {
    // The size is fixed before centring so that rect() is final; 350 by 380 has its centre at
    // (174, 189).
    setFixedSize(350, 380);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    memArfa->hide();
    botanCreate();
    edGenzaiCreate();
    edHenkoGCreate();
    // edGenzai and edHenkoG both start at the stored letters; only edHenkoG changes later.
    for (std::size_t i = 0; i < 3; ++i) {
        const QString letter = QString::fromStdString(keyMoji[i]);
        edGenzai[i]->setText(letter);
        edHenkoG[i]->setText(letter);
    }
    ColorComboBox1->setColor(kiiIro);
    desktopShortcutsCreate();
}

// Each button is a 24 px square at letterPosition(n) with a 14 px font and the stored colour.
// updateLetterButtons then disables the letters already taken.
void TForm4::botanCreate() {
    const QTextDocument* letters = memArfa->document();
    for (int n = 1; n <= kLetterCount; ++n) {
        auto* button = new QPushButton(pnlKii);
        botan[static_cast<std::size_t>(n - 1)] = button;
        button->setObjectName(QStringLiteral("btn%1").arg(n));
        button->setGeometry(QRect(letterPosition(n), QSize(24, 24)));
        button->setText(letters->findBlockByNumber(n - 1).text());
        QFont f = button->font();
        f.setPixelSize(14);
        button->setFont(f);
        button->setStyleSheet(textColorSheet(kiiIro));
        // Enter must not pick a letter: no button of this window is a default button.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this,
                [this, button] { runGuarded(this, [this, button] { botanClick(button); }); });
    }
    updateLetterButtons();
}

std::array<QLineEdit*, 3> TForm4::makeKeyEdits(const QString& prefix, int x) {
    std::array<QLineEdit*, 3> edits{};
    for (int index = 1; index <= 3; ++index) {
        auto* edit = new QLineEdit(pnlSentak);
        edit->setObjectName(prefix + QString::number(index));
        // The rows at 40, 66 and 92 line up with rbtn1 to rbtn3 at 40, 67 and 94.
        edit->setGeometry(x, 40 + 26 * (index - 1), 24, 24);
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignCenter);
        edits[static_cast<std::size_t>(index - 1)] = edit;
    }
    return edits;
}

// The left column, at x 150, named edGen1 to edGen3.
void TForm4::edGenzaiCreate() {
    edGenzai = makeKeyEdits(QStringLiteral("edGen"), 150);
}

// The right column, at x 191, named edHen1 to edHen3.
void TForm4::edHenkoGCreate() {
    edHenkoG = makeKeyEdits(QStringLiteral("edHen"), 191);
}

// Example: rbtn2 is checked and keyMoji[1] is "S". Clicking D writes D to edHenkoG[1], stores "D"
// and keyCodeOf("D"), enables S and disables D.
void TForm4::botanClick(QPushButton* sender) {
    const QString letter = sender->text();
    if (rbtn1->isChecked()) {
        edHenkoG[0]->setText(letter);
    } else if (rbtn2->isChecked()) {
        edHenkoG[1]->setText(letter);
    } else if (rbtn3->isChecked()) {
        edHenkoG[2]->setText(letter);
    }
    // All three are rewritten so that every code stays derived from its letter.
    for (std::size_t i = 0; i < 3; ++i) {
        keyMoji[i] = edHenkoG[i]->text().toStdString();
        keyCode[i] = keyCodeOf(keyMoji[i]);
    }
    updateLetterButtons();
    // Sent after keyMoji and keyCode hold the new letters.
    Q_EMIT lettersChanged();
}

void TForm4::updateLetterButtons() {
    // Letters are compared by the key they stand for, so without case: a hand-edited "g" holds
    // the G key, and offering "G" to another action would put two actions on one key.
    for (QPushButton* button : botan) {
        // Each of the 26 buttons checks all three stored letters, so it is disabled exactly when
        // its key is taken.
        const std::uint16_t code = keyCodeOf(button->text().toStdString());
        const bool used =
            std::any_of(keyMoji.begin(), keyMoji.end(),
                        [code](const std::string& moji) { return keyCodeOf(moji) == code; });
        button->setEnabled(!used);
    }
}

void TForm4::ColorComboBox1Change() {
    kiiIroSet(ColorComboBox1->color());
}

// Stores the colour first, then restyles all 26 buttons with one shared sheet.
void TForm4::kiiIroSet(TAlphaColor iro) {
    kiiIro = iro;
    const QString sheet = textColorSheet(kiiIro);
    for (QPushButton* button : botan) button->setStyleSheet(sheet);
}

}  // namespace tessarin
