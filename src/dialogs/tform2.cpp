/*
 * Builds the About dialog: logo, program name, translated help text and the settings controls. Its
 * handlers keep no state of their own and act on other windows: the colour list passes its colour
 * to Form1->wakuIroSet, the key monitoring radios start and stop Form1->TtimKeyGet, and the button
 * runs Form4 modally. The constructor lays out and fits the controls, centres the window and
 * connects the handlers. FormCreate then reads the current state back in, so Form1 must already
 * exist when the dialog is built.
 */
#include "dialogs/tform2.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStringList>
#include <QTextCursor>
#include <QTimer>

#include "dialogs/fit_text.h"
#include "dialogs/tform4.h"
#include "main_window/tform1.h"
#include "tessarin_version.h"
#include "widgets/error_report.h"
#include "widgets/named_color_combo.h"

namespace tessarin {

TForm2* Form2 = nullptr;

namespace {
// The version macro is joined to the literal at compile time, so the name is fixed for the build.
const QString kExeName = QStringLiteral("Tessarin V" TESSARIN_VERSION);

// The help text as designed, a paragraph a text so that a translation can break its lines
// where its own language needs; the paragraphs are joined by an empty line, and the text ends
// with one. The name line and an empty line go ahead of it at creation.
const char* const kHelpParagraphs[] = {
    QT_TRANSLATE_NOOP("tessarin::TForm2",
                      "デスクトップ画面の部分キャプチャーソフトです。\n"
                      "[G]ボタンで、画面選択モードになりますので、矩形を移動・拡大縮小\n"
                      "してコピーする領域を囲んだら、右クリック→クリップボードコピーや\n"
                      "ファイルに保存をしてください。\n"
                      "[A]ボタンでAboutパネルを表示します。\n"
                      "[S]ボタンでメインフォームを最小化します。\n"
                      "[X]ボタンかまたは、メインフォームの右上のXでTessarinを閉じます。"),
    QT_TRANSLATE_NOOP("tessarin::TForm2",
                      "【メインフォームのショトカットキー】\n"
                      "[Ctrl]+[Alt]+[G]キー : 画面選択モードに移行\n"
                      "[Ctrl]+[Alt]+[S]キー : Tessarinを最小化\n"
                      "[Ctrl]+[Alt]+[X]キー : Tessarinを閉じる"),
    QT_TRANSLATE_NOOP("tessarin::TForm2",
                      "【画面選択モード中のファンクションキー】\n"
                      "[Esc] : メインフォームに戻る\n"
                      "[F1] : クリップボードにコピー\n"
                      "[F2] : ファイルに保存"),
    QT_TRANSLATE_NOOP("tessarin::TForm2",
                      "【画面選択モード中の右クリックポップアップメニュー】\n"
                      "クリップボードへコピー\n"
                      "ファイルへ保存\n"
                      "枠色変更\n"
                      "---------- ←このポップアップを閉じる\n"
                      "メインフォームへ戻る"),
    QT_TRANSLATE_NOOP("tessarin::TForm2",
                      "【Aboutパネル】\n"
                      "・キー入力監視のOn/Off\n"
                      "・枠線の色を替える\n"
                      "・ショートカットキーのアルファベット文字を替える"),
};

QString helpText() {
    QStringList paragraphs;
    // QT_TRANSLATE_NOOP only marks the texts for extraction; the lookup happens here, at run time,
    // under TForm2's context.
    for (const char* paragraph : kHelpParagraphs) paragraphs << TForm2::tr(paragraph);
    // Example: paragraphs "A" and "B" give "A\n\nB\n".
    return paragraphs.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

// Returns a copy of the widget's font with the pixel size changed; the caller applies it.
QFont pixelFont(const QWidget* w, int pixelSize) {
    QFont f = w->font();
    f.setPixelSize(pixelSize);
    return f;
}
}  // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("about Tessarin "));
    // The size is fixed before centring, so rect() below is final.
    setFixedSize(625, 536);

    ImageViewer1 = new QLabel(this);
    ImageViewer1->setObjectName(QStringLiteral("ImageViewer1"));
    ImageViewer1->setGeometry(23, 16, 49, 49);
    ImageViewer1->setAlignment(Qt::AlignCenter);
    ImageViewer1->setPixmap(QPixmap(QStringLiteral(":/tessarin/logo-camera.png")));
    ImageViewer1->setCursor(Qt::ArrowCursor);

    lblExeName = new QLabel(this);
    lblExeName->setObjectName(QStringLiteral("lblExeName"));
    lblExeName->setGeometry(80, 16, 152, 49);
    lblExeName->setFont(pixelFont(lblExeName, 20));

    // Read-only and wrapped at the widget width, so translated lines longer than the box wrap
    // instead of scrolling sideways.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 73, 604, 448);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setFont(pixelFont(Memo1, 14));
    Memo1->setPlainText(helpText());

    Label1 = new QLabel(tr("枠線の色"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(379, 8, 56, 17);
    Label1->setFont(pixelFont(Label1, 13));

    ColorComboBox1 = new NamedColorComboBox(this);
    ColorComboBox1->setObjectName(QStringLiteral("ColorComboBox1"));
    ColorComboBox1->setGeometry(435, 8, 177, 22);

    Button1 = new QPushButton(tr("ショートカットキー変更"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(435, 38, 137, 22);
    Button1->setFont(pixelFont(Button1, 13));
    // Enter must not open the shortcut window behind the user's back.
    Button1->setAutoDefault(false);

    rbtnKiiOn = new QRadioButton(tr("キー入力監視On"), this);
    rbtnKiiOn->setObjectName(QStringLiteral("rbtnKiiOn"));
    rbtnKiiOn->setGeometry(264, 8, 107, 19);
    rbtnKiiOff = new QRadioButton(tr("キー入力監視Off"), this);
    rbtnKiiOff->setObjectName(QStringLiteral("rbtnKiiOff"));
    rbtnKiiOff->setGeometry(264, 35, 120, 19);

    // Tab runs from the help text through the colour list and the button to the two radios.
    setTabOrder(Memo1, ColorComboBox1);
    setTabOrder(ColorComboBox1, Button1);
    setTabOrder(Button1, rbtnKiiOn);
    setTabOrder(rbtnKiiOn, rbtnKiiOff);

    // The style sheet's font family is in force once polished; only then can texts be fitted.
    ensurePolished();
    fitFontToWidth(Label1, Label1->text(), Label1->width());
    // Six pixels are left for the button frame.
    fitFontToWidth(Button1, Button1->text(), Button1->width() - 6);
    for (QRadioButton* radio : {rbtnKiiOn, rbtnKiiOff}) {
        fitFontToWidth(radio, radio->text(), radioTextWidth(radio));
    }

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // On a 1920 by 1040 available area at the origin, (959, 519) minus (312, 267) moves the
        // window to (647, 252).
        move(screen->availableGeometry().center() - rect().center());
    }

    // The list's initial selection is already made, so only later changes reach the handler.
    connect(ColorComboBox1, &NamedColorComboBox::colorChanged, this,
            [this] { runGuarded(this, [this] { ColorComboBox1Change(); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { Button1Click(); }); });
    connect(rbtnKiiOn, &QRadioButton::clicked, this,
            [this] { runGuarded(this, [this] { rbtnKiiOnClick(); }); });
    connect(rbtnKiiOff, &QRadioButton::clicked, this,
            [this] { runGuarded(this, [this] { rbtnKiiOffClick(); }); });

    // Runs last, once every control it fills exists.
    FormCreate();
}

void TForm2::FormCreate() {
    // setChecked runs no click handler.
    if (Form1->TtimKeyGet->isActive()) {
        rbtnKiiOn->setChecked(true);
    } else {
        rbtnKiiOff->setChecked(true);
    }
    ColorComboBox1->setColor(wakuIro);
    lblExeName->setText(kExeName);
    QTextCursor cursor(Memo1->document());
    cursor.movePosition(QTextCursor::Start);
    // Inserting through a cursor keeps the help text already set, which setPlainText would
    // replace.
    cursor.insertText(kExeName + QLatin1Char('\n') + QLatin1Char('\n'));
}

void TForm2::ColorComboBox1Change() {
    // Form1 receives each colour the user picks; this dialog keeps none of its own.
    Form1->wakuIroSet(ColorComboBox1->color());
}

void TForm2::Button1Click() {
    // exec() blocks until Form4 closes; if Form4 has not been made yet, the click does nothing.
    if (Form4 != nullptr) Form4->exec();
}

void TForm2::rbtnKiiOnClick() {
    Form1->TtimKeyGet->start();
}

void TForm2::rbtnKiiOffClick() {
    Form1->TtimKeyGet->stop();
}

}  // namespace tessarin
