/*
 * Builds a fixed-height strip holding a stretching title label and a square close button, whose
 * clicks are passed on as closeClicked. A left press on the strip asks the window's platform
 * handle for a system move, so the desktop itself moves the window; a press it cannot hand over
 * goes on to QFrame.
 */
#include "widgets/title_strip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

namespace tessarin {

TitleStrip::TitleStrip(const QString& title, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("titleStrip"));
    setFixedHeight(kHeight);
    titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    // Presses on the title reach the strip, which moves the window.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = titleLabel->font();
    f.setPixelSize(12);
    titleLabel->setFont(f);
    closeButton = new QPushButton(QStringLiteral("\u00D7"), this);  // a multiplication sign
    closeButton->setObjectName(QStringLiteral("titleClose"));
    // Square, as tall as the strip.
    closeButton->setFixedSize(kHeight, kHeight);
    // A click on the button does not take focus from the window's other widgets.
    closeButton->setFocusPolicy(Qt::NoFocus);
    closeButton->setToolTip(tr("Tessarinを閉じる"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleLabel, 1);
    layout->addWidget(closeButton);
    connect(closeButton, &QPushButton::clicked, this, &TitleStrip::closeClicked);
}

void TitleStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (QWindow* window = this->window()->windowHandle()) {
            // startSystemMove returns false where the platform cannot move the window; the press
            // then falls through to QFrame.
            if (window->startSystemMove()) {
                event->accept();
                return;
            }
        }
    }
    QFrame::mousePressEvent(event);
}

}  // namespace tessarin
