#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTranslator>
#include <QWidget>
#include <string>

#include "app/interface_language.h"

namespace tessarin::test {

// The translations and the style sheet of a language as the program sets them at start, for
// one test; removed again at its end, so the other tests of the program see the texts of the
// code in the Japanese look.
class InterfaceTranslations {
  public:
    explicit InterfaceTranslations(InterfaceLanguage language) {
        loaded_ = installTranslations(*QCoreApplication::instance(), language);
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
            sheet_ = app->styleSheet();
            app->setStyleSheet(interfaceStyleSheet(language));
        }
    }
    ~InterfaceTranslations() {
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
            app->setStyleSheet(sheet_);
    }
    InterfaceTranslations(const InterfaceTranslations&) = delete;
    InterfaceTranslations& operator=(const InterfaceTranslations&) = delete;
    bool loaded() const { return loaded_; }

  private:
    bool loaded_ = false;
    QString sheet_;
};

// Kana, CJK ideographs and the full-width forms and punctuation of Japanese text.
inline bool hasJapanese(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) ||
            (u >= 0xFF00 && u <= 0xFFEF)) {
            return true;
        }
    }
    return false;
}

// "objectName: text" of every text in the window that is still Japanese: its title, tool tips,
// labels, buttons, edits, memos and menu items.
inline std::string japaneseTexts(QWidget* window) {
    std::string found;
    auto check = [&found](const QObject* o, const QString& text) {
        if (hasJapanese(text))
            found += o->objectName().toStdString() + ": " + text.toStdString() + "\n";
    };
    check(window, window->windowTitle());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        check(w, w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w)) check(w, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w)) check(w, button->text());
        if (auto* edit = qobject_cast<QLineEdit*>(w)) check(w, edit->text());
        if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) check(w, memo->toPlainText());
    }
    for (QAction* a : window->findChildren<QAction*>()) {
        check(a, a->text());
        check(a, a->toolTip());
    }
    return found;
}

}  // namespace tessarin::test
