/*
 * Lays four opaque strips, made as children of the given parent, along the inside of a rectangle;
 * showAt places and shows them and hide hides them, while rect_ and shown_ remember the last call
 * so the strips are moved or restacked only when needed.
 */
#include "widgets/rect_outline.h"

#include <QFrame>
#include <algorithm>

namespace tessarin {

RectOutline::RectOutline(QWidget* parent) : QObject(parent) {
    for (QWidget*& edge : edges_) {
        auto* strip = new QFrame(parent);
        strip->setObjectName(QStringLiteral("windowOutlineEdge"));
        strip->setAttribute(Qt::WA_TransparentForMouseEvents);
        strip->setStyleSheet(QStringLiteral("background: #F69E2D; border: none;"));
        strip->hide();
        edge = strip;
    }
}

void RectOutline::showAt(const QRect& rect, QWidget* below) {
    // The thickness shrinks to half the narrower side, so a 3x10 rectangle gets strips of 1, and a
    // side under two units hides the outline.
    const int t = std::min({kThickness, rect.width() / 2, rect.height() / 2});
    if (t <= 0) {
        hide();
        return;
    }
    const bool moved = rect != rect_;
    rect_ = rect;
    if (moved || !shown_) {
        const QRect r = rect;
        edges_[0]->setGeometry(r.left(), r.top(), r.width(), t);
        edges_[1]->setGeometry(r.left(), r.bottom() + 1 - t, r.width(), t);
        edges_[2]->setGeometry(r.left(), r.top() + t, t, r.height() - 2 * t);
        edges_[3]->setGeometry(r.right() + 1 - t, r.top() + t, t, r.height() - 2 * t);
    }
    // Stacking under `below` happens only when the outline appears; later calls keep it.
    if (!shown_) {
        for (QWidget* edge : edges_) {
            if (below) edge->stackUnder(below);
            edge->show();
        }
    }
    shown_ = true;
}

void RectOutline::hide() {
    if (!shown_) return;
    for (QWidget* edge : edges_) edge->hide();
    shown_ = false;
}

}  // namespace tessarin
