#include "widgets/selection_frame.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace tessarin {

namespace {
// std::clamp with an empty range (a frame already outside its bounds) keeps the lower bound.
double clampTo(double v, double lo, double hi) {
    return std::max(lo, std::min(v, hi));
}

// The whole units from a unit before the lower of two coordinates to a unit after the higher:
// a line drawn without antialiasing lands within one device pixel of where it is asked for.
std::pair<int, int> unitsAround(double a, double b) {
    return {int(std::floor(std::min(a, b))) - 1, int(std::ceil(std::max(a, b))) + 1};
}
QRect unitsAround(double left, double top, double right, double bottom) {
    const auto [l, r] = unitsAround(left, right);
    const auto [t, b] = unitsAround(top, bottom);
    return {l, t, r - l, b - t};
}

// Where a mouse event happened in `receiver`'s units. On the way to a widget Qt 6.4 rounds the
// position to whole units (QWidgetWindow maps it as a QPoint), but the event keeps its position
// in the window as the platform gave it: at 200 % a screen pixel is half a unit, and only that
// reaches every pixel. An event whose window position does not round to its position (one made
// by hand, or forwarded) is taken at its position.
QPointF pointIn(const QWidget* receiver, const QSinglePointEvent& event) {
    const QPointF rounded = event.position();
    const QPointF fine = receiver->mapFrom(receiver->window(), event.scenePosition());
    const QPointF off = fine - rounded;
    return std::abs(off.x()) < 1.0 && std::abs(off.y()) < 1.0 ? fine : rounded;
}
}  // namespace

SelectionFrame::SelectionFrame(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    // Presses on the parent outside the frame draw a new frame; its resizes are followed.
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

void SelectionFrame::setPosition(float x, float y) {
    const QRectF before = frameRect();
    x_ = x;
    y_ = y;
    repaintChange(before);
}

void SelectionFrame::setWidth(float w) {
    const QRectF before = frameRect();
    w_ = std::max(w, 0.0f);
    repaintChange(before);
}

void SelectionFrame::setHeight(float h) {
    const QRectF before = frameRect();
    h_ = std::max(h, 0.0f);
    repaintChange(before);
}

void SelectionFrame::setColor(QColor color) {
    color_ = color;
    update(paintedRegion(frameRect()).translated(-QWidget::pos()));
}

QRectF SelectionFrame::dragBounds() const {
    if (!dragBounds_.isEmpty()) return dragBounds_;
    if (parentWidget()) return QRectF(parentWidget()->rect());
    return {};
}

QRegion SelectionFrame::paintedRegion(const QRectF& frame) {
    const double l = frame.left(), t = frame.top();
    const double r = frame.right(), b = frame.bottom();
    // The edges are stroked one unit inside the right and bottom sides (see paintEvent).
    QRegion region;
    region += unitsAround(l, t, l, b - 1);
    region += unitsAround(r - 1, t, r - 1, b - 1);
    region += unitsAround(l, t, r - 1, t);
    region += unitsAround(l, b - 1, r - 1, b - 1);
    // A grip is a square of kGripSize around its corner, stroked half a unit outside it.
    const double g = kGripSize / 2.0 + 0.5;
    for (const QPointF c :
         {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()}) {
        region += unitsAround(c.x() - g, c.y() - g, c.x() + g, c.y() + g);
    }
    return region;
}

void SelectionFrame::repaintChange(const QRectF& before) {
    if (before == frameRect()) return;
    update((paintedRegion(before) | paintedRegion(frameRect())).translated(-QWidget::pos()));
}

void SelectionFrame::paintEvent(QPaintEvent* event) {
    // The picture under the loupe or the size label repaints through this widget too.
    const QPoint origin = QWidget::pos();
    if (!event->region().intersects(paintedRegion(frameRect()).translated(-origin))) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF r(x_ - origin.x(), y_ - origin.y(), w_, h_);
    QPen pen(color_);
    pen.setWidthF(1.0);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // Corner grips: small squares centred on the corners.
    // A light edge keeps the grips visible on dark pictures whatever the frame's colour.
    const float g = kGripSize;
    p.setBrush(color_);
    p.setPen(QPen(QColor(255, 255, 255, color_.alpha()), 1.0));
    for (const QPointF c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
        p.drawRect(QRectF(c.x() - g / 2, c.y() - g / 2, g, g));
    }
}

bool SelectionFrame::hits(QPointF parentPoint) const {
    return hitTest(parentPoint - QPointF(QWidget::pos())) != Drag::None;
}

SelectionFrame::Drag SelectionFrame::hitTest(QPointF local) const {
    const QPointF pt = local + QPointF(QWidget::pos());
    const float g = kGripSize;
    auto near = [&](float cx, float cy) {
        return std::abs(pt.x() - cx) <= g && std::abs(pt.y() - cy) <= g;
    };
    if (near(x_, y_)) return Drag::TopLeft;
    if (near(x_ + w_, y_)) return Drag::TopRight;
    if (near(x_, y_ + h_)) return Drag::BottomLeft;
    if (near(x_ + w_, y_ + h_)) return Drag::BottomRight;
    if (frameRect().contains(pt)) return Drag::Move;
    return Drag::None;
}

bool SelectionFrame::eventFilter(QObject* watched, QEvent* event) {
    QWidget* parent = parentWidget();
    if (watched != parent) return false;
    if (event->type() == QEvent::Resize) setGeometry(parent->rect());
    if (!isVisible()) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton || drag_ != Drag::None) return false;
            const QPointF at = pointIn(parent, *e);
            startDrawing(at);
            Q_EMIT pointerAt(at);
            return true;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (!(e->buttons() & Qt::LeftButton)) dropLostDrag();
            const QPointF at = pointIn(parent, *e);
            const bool drawing = drag_ == Drag::DrawPending || drag_ == Drag::Draw;
            if (drawing) dragTo(at);
            Q_EMIT pointerAt(at);
            return drawing;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton || drag_ == Drag::None) return false;
            const QPointF at = pointIn(parent, *e);
            dragTo(at);
            finishDrag();
            Q_EMIT pointerAt(at);
            return true;
        }
        case QEvent::Enter:
            // The window shown under a pointer that has not moved yet.
            Q_EMIT pointerAt(pointIn(parent, *static_cast<QEnterEvent*>(event)));
            return false;
        case QEvent::Leave:
            Q_EMIT pointerLeft();
            return false;
        default:
            return false;
    }
}

void SelectionFrame::startDrawing(QPointF parentPoint) {
    drag_ = Drag::DrawPending;
    pressParent_ = parentPoint;
    pressRect_ = frameRect();
}

void SelectionFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF local = pointIn(this, *event);
    const QPointF parentPoint = local + QPointF(QWidget::pos());
    drag_ = hitTest(local);
    if (drag_ == Drag::None) {
        // Beside the frame: a new frame is drawn from here.
        startDrawing(parentPoint);
    } else {
        pressParent_ = parentPoint;
        pressRect_ = frameRect();
    }
    event->accept();
    Q_EMIT pointerAt(parentPoint);
}

void SelectionFrame::mouseMoveEvent(QMouseEvent* event) {
    const QPointF local = pointIn(this, *event);
    if (!(event->buttons() & Qt::LeftButton)) dropLostDrag();
    moveOrHover(event, local);
    Q_EMIT pointerAt(local + QPointF(QWidget::pos()));
}

void SelectionFrame::moveOrHover(QMouseEvent* event, QPointF local) {
    if (drag_ == Drag::None) {
        switch (hitTest(local)) {
            case Drag::TopLeft:
            case Drag::BottomRight:
                setCursor(Qt::SizeFDiagCursor);
                break;
            case Drag::TopRight:
            case Drag::BottomLeft:
                setCursor(Qt::SizeBDiagCursor);
                break;
            case Drag::Move:
                setCursor(Qt::SizeAllCursor);
                break;
            default:
                unsetCursor();
                break;
        }
        return;
    }
    dragTo(local + QPointF(QWidget::pos()));
    event->accept();
}

namespace {
// One side of a drawn frame: from the press to the pointer, at least `minimum` long (grown
// away from the press in the drag's direction), inside [lo, hi].
std::pair<double, double> drawnSpan(double from, double to, double minimum, double lo, double hi) {
    double start = std::min(from, to), end = std::max(from, to);
    if (end - start < minimum) {
        if (to < from)
            start = end - minimum;
        else
            end = start + minimum;
    }
    if (start < lo) {
        end += lo - start;
        start = lo;
    }
    if (end > hi) {
        start = std::max(lo, start - (end - hi));
        end = hi;
    }
    return {start, end};
}
}  // namespace

void SelectionFrame::dragTo(QPointF now) {
    const QRectF b = dragBounds();
    const double m = kMinimumSize;
    if (drag_ == Drag::DrawPending) {
        // A click, or a mouse that shook while clicking, changes nothing.
        if ((now - pressParent_).manhattanLength() < QApplication::startDragDistance()) return;
        drag_ = Drag::Draw;
    }
    const double dx = now.x() - pressParent_.x();
    const double dy = now.y() - pressParent_.y();
    double l = pressRect_.left(), t = pressRect_.top();
    double r = pressRect_.right(), btm = pressRect_.bottom();
    switch (drag_) {
        case Drag::Draw: {
            const double ax = clampTo(pressParent_.x(), b.left(), b.right());
            const double ay = clampTo(pressParent_.y(), b.top(), b.bottom());
            std::tie(l, r) =
                drawnSpan(ax, clampTo(now.x(), b.left(), b.right()), m, b.left(), b.right());
            std::tie(t, btm) =
                drawnSpan(ay, clampTo(now.y(), b.top(), b.bottom()), m, b.top(), b.bottom());
            break;
        }
        case Drag::Move: {
            const double w = pressRect_.width(), h = pressRect_.height();
            l = clampTo(l + dx, b.left(), std::max(b.left(), b.right() - w));
            t = clampTo(t + dy, b.top(), std::max(b.top(), b.bottom() - h));
            r = l + w;
            btm = t + h;
            break;
        }
        case Drag::TopLeft:
            l = clampTo(l + dx, b.left(), r - m);
            t = clampTo(t + dy, b.top(), btm - m);
            break;
        case Drag::TopRight:
            r = clampTo(r + dx, l + m, b.right());
            t = clampTo(t + dy, b.top(), btm - m);
            break;
        case Drag::BottomLeft:
            l = clampTo(l + dx, b.left(), r - m);
            btm = clampTo(btm + dy, t + m, b.bottom());
            break;
        case Drag::BottomRight:
            r = clampTo(r + dx, l + m, b.right());
            btm = clampTo(btm + dy, t + m, b.bottom());
            break;
        case Drag::None:
        case Drag::DrawPending:
            return;
    }
    const QRectF before = frameRect();
    x_ = float(l);
    y_ = float(t);
    w_ = float(r - l);
    h_ = float(btm - t);
    repaintChange(before);
    Q_EMIT draggedByUser();
}

void SelectionFrame::dropLostDrag() {
    // The release went to another window (a message that opened during the drag): the drag
    // ended where the frame is, and it was no click.
    if (drag_ == Drag::None) return;
    const bool changed = drag_ != Drag::DrawPending;
    drag_ = Drag::None;
    if (changed) Q_EMIT dragFinished();
}

bool SelectionFrame::finishDrag() {
    if (drag_ == Drag::None) return false;
    const bool clicked = drag_ == Drag::DrawPending;
    drag_ = Drag::None;
    if (clicked)
        Q_EMIT clickedBeside(pressParent_);
    else
        Q_EMIT dragFinished();
    return true;
}

void SelectionFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && drag_ != Drag::None) {
        // The frame ends where the mouse button was released.
        const QPointF parentPoint = pointIn(this, *event) + QPointF(QWidget::pos());
        dragTo(parentPoint);
        finishDrag();
        event->accept();
        Q_EMIT pointerAt(parentPoint);
        return;
    }
    event->ignore();
}

}  // namespace tessarin
