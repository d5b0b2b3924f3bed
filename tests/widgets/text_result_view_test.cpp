// The recognised text's message: the text selectable but not editable, closed by [Return],
// [Enter] and [Esc] even while the text has the keyboard, and other keys left to the text.
#include "widgets/text_result_view.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include "test_application.h"

namespace tessarin {
namespace {

TEST(TextResultView, ShowsTheTextSelectableButNotEditable) {
    test::testApplication();
    const QString text = QStringLiteral("選択した範囲を\nコピーします");
    TextResultView view(text, QString());
    view.show();
    QPlainTextEdit* textView = view.textView();
    EXPECT_EQ(textView->toPlainText(), text);
    EXPECT_TRUE(textView->isReadOnly());
    textView->setFocus();
    QTest::keyClick(textView, Qt::Key_A, Qt::ControlModifier);
    // QTextCursor::selectedText gives the line break as the paragraph separator U+2029, not as \n.
    EXPECT_EQ(textView->textCursor().selectedText(),
              QStringLiteral("選択した範囲を\u2029コピーします"));
    // With all the text selected, an editable view would replace it with "x". The text stays as it
    // was, and the view stays open because only Return, Enter and Escape close it.
    QTest::keyClick(textView, Qt::Key_X);
    EXPECT_EQ(textView->toPlainText(), text);
    EXPECT_TRUE(view.isVisible());
}

TEST(TextResultView, ShowsTheNoteOnlyWhenThereIsOne) {
    test::testApplication();
    const QString note = QStringLiteral("日本語の言語データがありません");
    const auto hasNote = [&note](const TextResultView& view) {
        for (const QLabel* label : view.findChildren<QLabel*>()) {
            if (label->text() == note) return true;
        }
        return false;
    };
    // The TextResultView is a temporary bound to the lambda's const reference. Its labels are
    // searched for one whose text is the note.
    EXPECT_TRUE(hasNote(TextResultView(QStringLiteral("text"), note)));
    EXPECT_FALSE(hasNote(TextResultView(QStringLiteral("text"), QString())));
}

TEST(TextResultView, ReturnEnterAndEscapeClose) {
    test::testApplication();
    struct Case {
        const char* name;
        Qt::Key key;
        bool onText;  // typed while the text has the keyboard
    };
    // In the onText cases the key goes to the QPlainTextEdit, so the view must close even though
    // the text gets the key first. Qt::Key_Enter is the keypad key.
    const Case cases[] = {
        {"Return on the text", Qt::Key_Return, true},
        {"Enter on the text", Qt::Key_Enter, true},
        {"Escape on the text", Qt::Key_Escape, true},
        {"Return on the dialog", Qt::Key_Return, false},
        {"Escape on the dialog", Qt::Key_Escape, false},
    };
    for (const Case& c : cases) {
        TextResultView view(QStringLiteral("some text"), QString());
        view.show();
        // Both sides of the conditional are cast to QWidget* so that they share one type.
        QTest::keyClick(
            c.onText ? static_cast<QWidget*>(view.textView()) : static_cast<QWidget*>(&view),
            c.key);
        EXPECT_FALSE(view.isVisible()) << c.name;
        // Escape rejects the dialog, while Return and Enter accept it.
        EXPECT_EQ(view.result(), c.key == Qt::Key_Escape ? QDialog::Rejected : QDialog::Accepted)
            << c.name;
    }
}

}  // namespace
}  // namespace tessarin
