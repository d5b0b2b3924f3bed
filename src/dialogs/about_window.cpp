/*
 * Builds the About dialog: a fixed-size, always-on-top tool window with logo, program name, help
 * text, a frame colour combo, a shortcut keys button and key-monitoring radios. The constructor
 * places every widget at fixed pixel coordinates, fits fonts once the style is polished, centres
 * the window and wires the handlers. It then calls createWidgets, which copies the main window's
 * current state into the controls. The handlers push changes back to theMainWindow or open
 * theShortcutKeysWindow.
 */
#include "dialogs/about_window.h"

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
#include "dialogs/shortcut_keys_window.h"
#include "main_window/main_window.h"
#include "tessarin_version.h"
#include "widgets/error_report.h"
#include "widgets/named_color_combo.h"

namespace tessarin {

// Starts null; nothing in this file assigns it.
AboutWindow* theAboutWindow = nullptr;

namespace {
// TESSARIN_VERSION must expand to a string literal, since the name is built by adjacent-literal
// concatenation.
const QString kExeName = QStringLiteral("Tessarin V" TESSARIN_VERSION);

// The help text as designed, a paragraph a text so that a translation can break its lines
// where its own language needs; the paragraphs are joined by an empty line, and the text ends
// with one. The name line and an empty line go ahead of it at creation.
const char* const kHelpParagraphs[] = {
    QT_TRANSLATE_NOOP("tessarin::AboutWindow",
                      "デスクトップ画面の部分キャプチャーソフトです。\n"
                      "[G]ボタンで、画面選択モードになりますので、矩形を移動・拡大縮小\n"
                      "してコピーする領域を囲んだら、右クリック→クリップボードコピーや\n"
                      "ファイルに保存をしてください。\n"
                      "[A]ボタンでAboutパネルを表示します。\n"
                      "[S]ボタンでメインフォームを最小化します。\n"
                      "[X]ボタンかまたは、メインフォームの右上のXでTessarinを閉じます。"),
    QT_TRANSLATE_NOOP("tessarin::AboutWindow",
                      "【メインフォームのショトカットキー】\n"
                      "[Ctrl]+[Alt]+[G]キー : 画面選択モードに移行\n"
                      "[Ctrl]+[Alt]+[S]キー : Tessarinを最小化\n"
                      "[Ctrl]+[Alt]+[X]キー : Tessarinを閉じる"),
    QT_TRANSLATE_NOOP("tessarin::AboutWindow",
                      "【画面選択モード中のファンクションキー】\n"
                      "[Esc] : メインフォームに戻る\n"
                      "[F1] : クリップボードにコピー\n"
                      "[F2] : ファイルに保存"),
    QT_TRANSLATE_NOOP("tessarin::AboutWindow",
                      "【画面選択モード中の右クリックポップアップメニュー】\n"
                      "クリップボードへコピー\n"
                      "ファイルへ保存\n"
                      "枠色変更\n"
                      "---------- ←このポップアップを閉じる\n"
                      "メインフォームへ戻る"),
    QT_TRANSLATE_NOOP("tessarin::AboutWindow",
                      "【Aboutパネル】\n"
                      "・キー入力監視のOn/Off\n"
                      "・枠線の色を替える\n"
                      "・ショートカットキーのアルファベット文字を替える"),
};

// QT_TRANSLATE_NOOP only marks the texts, so translation happens here at each call. For paragraphs
// "a" and "b" the result is "a\n\nb\n".
QString helpText() {
    QStringList paragraphs;
    for (const char* paragraph : kHelpParagraphs) paragraphs << AboutWindow::tr(paragraph);
    return paragraphs.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

// Keeps the widget's own family and style and changes only the size, given in pixels to match the
// fixed pixel layout.
QFont pixelFont(const QWidget* w, int pixelSize) {
    QFont f = w->font();
    f.setPixelSize(pixelSize);
    return f;
}
}  // namespace

// The custom hint with only title and close hints leaves no minimise or maximise buttons.
AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(QStringLiteral("about Tessarin "));
    // Every child below lies inside 625×536; for example, the help text ends at x 8+604=612 and y
    // 73+448=521.
    setFixedSize(625, 536);

    logoView = new QLabel(this);
    logoView->setObjectName(QStringLiteral("logoView"));
    logoView->setGeometry(23, 16, 49, 49);
    logoView->setAlignment(Qt::AlignCenter);
    logoView->setPixmap(QPixmap(QStringLiteral(":/tessarin/logo-camera.png")));
    logoView->setCursor(Qt::ArrowCursor);

    programNameLabel = new QLabel(this);
    programNameLabel->setObjectName(QStringLiteral("programNameLabel"));
    programNameLabel->setGeometry(80, 16, 152, 49);
    programNameLabel->setFont(pixelFont(programNameLabel, 20));

    descriptionText = new QPlainTextEdit(this);
    descriptionText->setObjectName(QStringLiteral("descriptionText"));
    descriptionText->setGeometry(8, 73, 604, 448);
    descriptionText->setReadOnly(true);
    descriptionText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    descriptionText->setFont(pixelFont(descriptionText, 14));
    // The text is set here, and createWidgets later inserts the name line ahead of it.
    descriptionText->setPlainText(helpText());

    frameColourLabel = new QLabel(tr("枠線の色"), this);
    frameColourLabel->setObjectName(QStringLiteral("frameColourLabel"));
    frameColourLabel->setGeometry(379, 8, 56, 17);
    frameColourLabel->setFont(pixelFont(frameColourLabel, 13));

    colourCombo = new NamedColorComboBox(this);
    colourCombo->setObjectName(QStringLiteral("colourCombo"));
    colourCombo->setGeometry(435, 8, 177, 22);

    shortcutKeysButton = new QPushButton(tr("ショートカットキー変更"), this);
    shortcutKeysButton->setObjectName(QStringLiteral("shortcutKeysButton"));
    shortcutKeysButton->setGeometry(435, 38, 137, 22);
    shortcutKeysButton->setFont(pixelFont(shortcutKeysButton, 13));
    // Enter must not open the shortcut window behind the user's back.
    shortcutKeysButton->setAutoDefault(false);

    keyMonitoringOn = new QRadioButton(tr("キー入力監視On"), this);
    keyMonitoringOn->setObjectName(QStringLiteral("keyMonitoringOn"));
    keyMonitoringOn->setGeometry(264, 8, 107, 19);
    keyMonitoringOff = new QRadioButton(tr("キー入力監視Off"), this);
    keyMonitoringOff->setObjectName(QStringLiteral("keyMonitoringOff"));
    keyMonitoringOff->setGeometry(264, 35, 120, 19);

    // The focus chain runs help text, colour, shortcut button, On, Off.
    setTabOrder(descriptionText, colourCombo);
    setTabOrder(colourCombo, shortcutKeysButton);
    setTabOrder(shortcutKeysButton, keyMonitoringOn);
    setTabOrder(keyMonitoringOn, keyMonitoringOff);

    // The style sheet's font family is in force once polished; only then can texts be fitted.
    ensurePolished();
    fitFontToWidth(frameColourLabel, frameColourLabel->text(), frameColourLabel->width());
    fitFontToWidth(shortcutKeysButton, shortcutKeysButton->text(), shortcutKeysButton->width() - 6);
    for (QRadioButton* radio : {keyMonitoringOn, keyMonitoringOff}) {
        // Each radio's text is fitted to the width radioTextWidth gives, after polishing so the
        // style's font is measured.
        fitFontToWidth(radio, radio->text(), radioTextWidth(radio));
    }

    // primaryScreen can be null when no screen exists, and then the window keeps its position. On
    // a 1920×1040 area at the origin the centre is (959,519); the dialog's centre is (312,267), so
    // it moves to (647,252).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    // The list's initial selection is already made, so only later changes reach the handler.
    connect(colourCombo, &NamedColorComboBox::colorChanged, this,
            [this] { runGuarded(this, [this] { colourComboChanged(); }); });
    connect(shortcutKeysButton, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { shortcutKeysButtonClicked(); }); });
    connect(keyMonitoringOn, &QRadioButton::clicked, this,
            [this] { runGuarded(this, [this] { keyMonitoringOnClicked(); }); });
    connect(keyMonitoringOff, &QRadioButton::clicked, this,
            [this] { runGuarded(this, [this] { keyMonitoringOffClicked(); }); });

    // Runs last, after all connections are made.
    createWidgets();
}

void AboutWindow::createWidgets() {
    // setChecked runs no click handler.
    if (theMainWindow->keyPollTimer->isActive()) {
        keyMonitoringOn->setChecked(true);
    } else {
        keyMonitoringOff->setChecked(true);
    }
    colourCombo->setColor(frameColour);
    programNameLabel->setText(kExeName);
    QTextCursor cursor(descriptionText->document());
    cursor.movePosition(QTextCursor::Start);
    // Inserted at the start of the document, this yields name, an empty line, then the help text.
    cursor.insertText(kExeName + QLatin1Char('\n') + QLatin1Char('\n'));
}

void AboutWindow::colourComboChanged() {
    // The main window takes the colour.
    theMainWindow->setFrameColour(colourCombo->color());
}

void AboutWindow::shortcutKeysButtonClicked() {
    // Does nothing when no shortcut window exists; otherwise exec blocks until that dialog closes.
    if (theShortcutKeysWindow != nullptr) theShortcutKeysWindow->exec();
}

void AboutWindow::keyMonitoringOnClicked() {
    // Restarting the timer uses its own interval. The running state is what createWidgets reads
    // next time.
    theMainWindow->keyPollTimer->start();
}

void AboutWindow::keyMonitoringOffClicked() {
    // Stopping the timer is what makes the Off radio come up checked next time.
    theMainWindow->keyPollTimer->stop();
}

}  // namespace tessarin
