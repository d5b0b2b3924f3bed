/*
 * Builds the shortcut key window and keeps the three [Ctrl]+[Alt] letters and the letter-button
 * colour in the shared settings values. The constructor lays out the controls and fits their
 * fonts, then createWidgets sizes and centres the window, makes the letter buttons from
 * letterNote's lines and the two rows of key edits, loads the stored letters and colour, and adds
 * the desktop column. A letter click rewrites shortcutLetters and shortcutKeyCodes, disables the
 * letters now taken and emits lettersChanged.
 */
#include "dialogs/shortcut_keys_window.h"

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

ShortcutKeysWindow* theShortcutKeysWindow = nullptr;

namespace {
// The label is a child of parent, so Qt deletes it with its parent; its size is set in pixels to
// match the layout's pixel geometry.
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

// Position of letter button n (1 to 26) inside letterColourPanel: rows of 10, 9 and 7 letters.
QPoint letterPosition(int n) {
    const int row = n <= 10 ? 1 : (n <= 19 ? 2 : 3);
    const int shift = row == 1 ? 0 : (row == 2 ? -237 : -452);
    // Each step moves 25 px, and the shifts indent the later rows: n 1 gives (10, 10), n 11 gives
    // (10 + 250 - 237, 35) = (23, 35), n 20 gives (10 + 475 - 452, 60) = (33, 60), and n 26 ends
    // at (183, 60), inside the 270 by 95 panel.
    return {10 + 25 * (n - 1) + shift, 10 + 25 * (row - 1)};
}

// Style sheet text colour; a widget's own sheet holds in every state, disabled included.
QString textColorSheet(TAlphaColor iro) {
    // QColor::fromRgba reads iro as 0xAARRGGBB, so opaque red 0xFFFF0000 gives "QPushButton {
    // color: rgba(255, 0, 0, 255); }".
    const QColor c = QColor::fromRgba(iro);
    return QStringLiteral("QPushButton { color: rgba(%1, %2, %3, %4); }")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}
}  // namespace

// A tool window with only a title and a close button, kept above other windows;
// CustomizeWindowHint drops the default decorations, so there is no minimise or maximise.
ShortcutKeysWindow::ShortcutKeysWindow(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("shortcutKeysWindow"));
    setWindowTitle(tr("Tessarin  ショートカットキー設定"));

    headingLabel =
        makeLabel(this, "headingLabel", tr("ショートカットキー[Ctrl]+[Alt]+アルファベットの設定"),
                  QRect(17, 8, 321, 17), 16);

    lettersPanel = new QFrame(this);
    lettersPanel->setObjectName(QStringLiteral("lettersPanel"));
    lettersPanel->setGeometry(17, 33, 232, 128);
    currentLettersLabel = makeLabel(lettersPanel, "currentLettersLabel", tr("現在のキー  >"),
                                    QRect(57, 5, 83, 25), 14);
    newLettersLabel =
        makeLabel(lettersPanel, "newLettersLabel", tr("変更後のキー"), QRect(138, 9, 88, 17), 14);
    captureActionRadio = makeRadio(lettersPanel, "captureActionRadio", tr("画面選択モードに移行"),
                                   QRect(7, 40, 144, 19));
    minimiseActionRadio = makeRadio(lettersPanel, "minimiseActionRadio", tr("Tessarinを最小化"),
                                    QRect(8, 67, 143, 19));
    closeActionRadio =
        makeRadio(lettersPanel, "closeActionRadio", tr("Tessarinを閉じる"), QRect(7, 94, 144, 19));
    // The radios share lettersPanel and are exclusive, so from here one action stays checked and
    // letterButtonClicked has a row to write.
    captureActionRadio->setChecked(true);
    captureArrowLabel = makeLabel(lettersPanel, "captureArrowLabel", QStringLiteral(">"),
                                  QRect(179, 41, 17, 17), 14);
    minimiseArrowLabel = makeLabel(lettersPanel, "minimiseArrowLabel", QStringLiteral(">"),
                                   QRect(179, 68, 17, 17), 14);
    closeArrowLabel =
        makeLabel(lettersPanel, "closeArrowLabel", QStringLiteral(">"), QRect(179, 93, 17, 17), 14);

    letterChoiceLabel =
        makeLabel(this, "letterChoiceLabel", tr("変更後のキー指定"), QRect(17, 169, 136, 17), 16);
    letterColourPanel = new QFrame(this);
    letterColourPanel->setObjectName(QStringLiteral("letterColourPanel"));
    letterColourPanel->setGeometry(17, 194, 270, 95);
    letterColourLabel =
        makeLabel(this, "letterColourLabel", tr("キーの文字色"), QRect(17, 297, 91, 17), 16);

    colourCombo = new NamedColorComboBox(this);
    colourCombo->setObjectName(QStringLiteral("colourCombo"));
    colourCombo->setGeometry(116, 297, 171, 22);

    letterNote = new QPlainTextEdit(this);
    letterNote->setObjectName(QStringLiteral("letterNote"));
    letterNote->setGeometry(384, 64, 73, 273);
    // One letter per line: block n - 1 of this document becomes the text of letter button n, which
    // sets both the letters offered and their order on the panel.
    letterNote->setPlainText(
        QStringLiteral("Q\nW\nE\nR\nT\nY\nU\nI\nO\nP\nA\nS\nD\nF\nG\nH\nJ\nK\nL\n"
                       "Z\nX\nC\nV\nB\nN\nM"));

    // The style sheet's font family is in force once polished; only then can texts be fitted.
    ensurePolished();
    for (QLabel* label : {headingLabel, currentLettersLabel, newLettersLabel, letterChoiceLabel,
                          letterColourLabel}) {
        fitFontToWidth(label, label->text(), label->width());
    }
    for (QRadioButton* radio : {captureActionRadio, minimiseActionRadio, closeActionRadio}) {
        fitFontToWidth(radio, radio->text(), radioTextWidth(radio));
    }

    connect(colourCombo, &NamedColorComboBox::colorChanged, this,
            [this] { runGuarded(this, [this] { colourComboChanged(); }); });

    createWidgets();
}

void ShortcutKeysWindow::createWidgets() {
    // The size is fixed before centring so that rect() is final. On a 1920 by 1040 available area
    // at the origin, the centres (959, 519) and (174, 189) move the window to (785, 330).
    setFixedSize(350, 380);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    letterNote->hide();
    createLetterButtons();
    createCurrentLetterEdits();
    createNewLetterEdits();
    // Both rows start from the stored letters. Later clicks write only the new row, so the current
    // row keeps the letters as they were at creation.
    for (std::size_t i = 0; i < 3; ++i) {
        const QString letter = QString::fromStdString(shortcutLetters[i]);
        currentLetterEdits[i]->setText(letter);
        newLetterEdits[i]->setText(letter);
    }
    colourCombo->setColor(letterColour);
    desktopShortcutsCreate();
}

// Makes the 26 letter buttons on letterColourPanel, named btn1 to btn26, each a 24 px square at
// letterPosition(n) with the stored text colour. It then disables the letters already in use.
void ShortcutKeysWindow::createLetterButtons() {
    const QTextDocument* letters = letterNote->document();
    for (int n = 1; n <= kLetterCount; ++n) {
        auto* button = new QPushButton(letterColourPanel);
        letterButtons[static_cast<std::size_t>(n - 1)] = button;
        button->setObjectName(QStringLiteral("btn%1").arg(n));
        button->setGeometry(QRect(letterPosition(n), QSize(24, 24)));
        button->setText(letters->findBlockByNumber(n - 1).text());
        QFont f = button->font();
        f.setPixelSize(14);
        button->setFont(f);
        button->setStyleSheet(textColorSheet(letterColour));
        // Enter must not pick a letter: no button of this window is a default button.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, button] {
            runGuarded(this, [this, button] { letterButtonClicked(button); });
        });
    }
    updateLetterButtons();
}

// Makes three read-only, centred 24 px edits in lettersPanel at column x, at y 40, 66 and 92,
// level with the three radios. The index 1 to 3 is appended to prefix, as in edGen1.
std::array<QLineEdit*, 3> ShortcutKeysWindow::makeKeyEdits(const QString& prefix, int x) {
    std::array<QLineEdit*, 3> edits{};
    for (int index = 1; index <= 3; ++index) {
        auto* edit = new QLineEdit(lettersPanel);
        edit->setObjectName(prefix + QString::number(index));
        edit->setGeometry(x, 40 + 26 * (index - 1), 24, 24);
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignCenter);
        edits[static_cast<std::size_t>(index - 1)] = edit;
    }
    return edits;
}

void ShortcutKeysWindow::createCurrentLetterEdits() {
    currentLetterEdits = makeKeyEdits(QStringLiteral("edGen"), 150);
}

void ShortcutKeysWindow::createNewLetterEdits() {
    newLetterEdits = makeKeyEdits(QStringLiteral("edHen"), 191);
}

// Example: capture holds G and its radio is checked. Clicking K puts K in newLetterEdits[0] and
// stores "K" and its key code as the first shortcut; updateLetterButtons then disables K and
// enables G again.
void ShortcutKeysWindow::letterButtonClicked(QPushButton* sender) {
    const QString letter = sender->text();
    if (captureActionRadio->isChecked()) {
        newLetterEdits[0]->setText(letter);
    } else if (minimiseActionRadio->isChecked()) {
        newLetterEdits[1]->setText(letter);
    } else if (closeActionRadio->isChecked()) {
        newLetterEdits[2]->setText(letter);
    }
    // All three are rewritten so that every code stays derived from its letter.
    for (std::size_t i = 0; i < 3; ++i) {
        shortcutLetters[i] = newLetterEdits[i]->text().toStdString();
        shortcutKeyCodes[i] = keyCodeOfLetter(shortcutLetters[i]);
    }
    updateLetterButtons();
    Q_EMIT lettersChanged();
}

void ShortcutKeysWindow::updateLetterButtons() {
    // Letters are compared by the key they stand for, so without case: a hand-edited "g" holds
    // the G key, and offering "G" to another action would put two actions on one key.
    for (QPushButton* button : letterButtons) {
        // A button is disabled when any of the three stored letters maps to its key code, so a
        // click can't give a taken letter to a second action.
        const std::uint16_t code = keyCodeOfLetter(button->text().toStdString());
        const bool used =
            std::any_of(shortcutLetters.begin(), shortcutLetters.end(),
                        [code](const std::string& moji) { return keyCodeOfLetter(moji) == code; });
        button->setEnabled(!used);
    }
}

void ShortcutKeysWindow::colourComboChanged() {
    setLetterColour(colourCombo->color());
}

void ShortcutKeysWindow::setLetterColour(TAlphaColor iro) {
    letterColour = iro;
    const QString sheet = textColorSheet(letterColour);
    for (QPushButton* button : letterButtons) button->setStyleSheet(sheet);
}

}  // namespace tessarin
