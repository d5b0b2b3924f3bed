#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <memory>
#include <string>

#include "main_window/main_window.h"
#include "test_application.h"
#include "widgets/selection_frame.h"

namespace tessarin::test {

// Names of the window's visible labels and buttons whose text is wider than the room their
// fixed size leaves for it.
inline std::string clippedTexts(QWidget* window) {
    std::string clipped;
    auto check = [&](QWidget* w, const QString& text, int room) {
        if (!text.isEmpty() && QFontMetrics(w->font()).horizontalAdvance(text) > room) {
            clipped += w->objectName().toStdString() + " ";
        }
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->isVisibleTo(window)) check(label, label->text(), label->contentsRect().width());
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window)) continue;
        int room = button->width() - 4;
        if (qobject_cast<QRadioButton*>(button) != nullptr) {
            room =
                button->width() -
                button->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button) -
                button->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
        }
        check(button, button->text(), room);
    }
    return clipped;
}

// A main window with the default settings, published as theMainWindow; the test then sets the
// settings values the window under test should find at its creation.
class MainWindowFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        testApp();
        form1_ = std::make_unique<MainWindow>();
        theMainWindow = form1_.get();
        frameColour = kDefaultFrameColour;
        letterColour = kDefaultLetterColour;
        for (std::size_t i = 0; i < 3; ++i) {
            shortcutLetters[i] = std::string(kDefaultShortcutLetters[i]);
            shortcutKeyCodes[i] = keyCodeOfLetter(shortcutLetters[i]);
        }
        // As the main window leaves it after its creation: black until the About window
        // hands the stored colour back.
        theMainWindow->selectionFrame->setColor(Qt::black);
    }
    void TearDown() override {
        theMainWindow = nullptr;
        form1_.reset();
    }

    std::unique_ptr<MainWindow> form1_;
};

}  // namespace tessarin::test
