/*
 * Builds a dialog that shows recognised text in a read-only, selectable, non-wrapping text box,
 * with a heading, an optional wrapped note above it and a closing hint below. The constructor
 * sizes the box from the font's measure of the text. That size has a fixed floor and is capped at
 * half the screen. Key presses reach closing by two paths that share closesTheView and closeFor:
 * the dialog's own keyPressEvent, and an event filter on the text box that takes the keys before
 * the box would use them.
 */
#include "widgets/text_result_view.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace tessarin {

namespace {

// Only these three keys close the view; any other key goes on to its usual handling.
bool closesTheView(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
           key->key() == Qt::Key_Escape;
}

// [Esc] rejects, as in every dialog; [Return] and [Enter] accept.
void closeFor(QDialog& dialog, const QKeyEvent* key) {
    if (key->key() == Qt::Key_Escape) {
        dialog.reject();
    } else {
        dialog.accept();
    }
}

}  // namespace

TextResultView::TextResultView(const QString& text, const QString& note, QWidget* parent)
    : QDialog(parent), textView_(new QPlainTextEdit(this)) {
    setWindowTitle(tr("文字認識"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(tr("次の文字をクリップボードにコピーしました。"), this);
    layout->addWidget(heading);
    if (!note.isEmpty()) {
        auto* noteLabel = new QLabel(note, this);
        noteLabel->setWordWrap(true);
        layout->addWidget(noteLabel);
    }
    textView_->setPlainText(text);
    textView_->setReadOnly(true);
    textView_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    textView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Lets eventFilter below see the text box's key presses before the box handles them.
    textView_->installEventFilter(this);
    layout->addWidget(textView_);
    auto* hint = new QLabel(tr("[Enter] または [Esc] で閉じます。"), this);
    layout->addWidget(hint);

    // As large as the text needs, up to half the screen.
    const QFontMetrics metrics(textView_->font());
    int width = 0;
    const QStringList lines = text.split(u'\n');
    // The width is that of the longest line: lines measuring 120 and 300 pixels give 300.
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    // One line spacing per line, and split keeps empty parts, so a trailing newline counts as one
    // more line.
    const int height = metrics.lineSpacing() * static_cast<int>(lines.size());
    // Bound used when neither the parent nor the application has a screen.
    QSize limit(800, 600);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        limit = screen->availableSize() / 2;
    }
    // Adds 32 and 24 pixels of room, then clamps: at least 240 wide and two lines tall, at most
    // half the screen; a text 300 wide under a 960 limit gives 332.
    textView_->setMinimumSize(
        std::clamp(width + 32, 240, limit.width()),
        std::clamp(height + 24, metrics.lineSpacing() * 2 + 24, limit.height()));
}

void TextResultView::keyPressEvent(QKeyEvent* event) {
    if (closesTheView(event)) {
        closeFor(*this, event);
        return;
    }
    QDialog::keyPressEvent(event);
}

// The text view would take [Return] and [Enter] for itself.
bool TextResultView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == textView_ && event->type() == QEvent::KeyPress &&
        closesTheView(static_cast<QKeyEvent*>(event))) {
        closeFor(*this, static_cast<QKeyEvent*>(event));
        // Returning true keeps the key from the text box.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tessarin
