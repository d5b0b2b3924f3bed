#pragma once

#include <QColor>
#include <QRectF>
#include <QRegion>
#include <QWidget>

namespace tessarin {

// A movable, resizable frame over its parent: dragged by its inside to move, by its four
// corner grips to resize freely; a drag on the parent outside the frame draws a new frame from
// the press to the release point. While dragged it stays inside the parent's bounds (or the
// bounds set with setDragBounds) and never gets smaller than the minimum size.
// Position and size are kept as floats. The widget covers its whole parent and paints only the
// frame's edges and grips: a change of the frame repaints the strips it leaves and the ones it
// takes, never the picture inside it (a widget the frame's size would repaint all of it on every
// move). Moves without a button over the parent reach the frame's signals when the parent tracks
// the mouse.
class SelectionFrame : public QWidget {
    Q_OBJECT
  public:
    static constexpr float kGripSize = 5.0f;
    static constexpr float kMinimumSize = 15.0f;

    explicit SelectionFrame(QWidget* parent);

    float x() const { return x_; }
    float y() const { return y_; }
    float width() const { return w_; }
    float height() const { return h_; }
    void setPosition(float x, float y);
    void setWidth(float w);
    void setHeight(float h);
    QRectF frameRect() const { return QRectF(x_, y_, w_, h_); }

    QColor color() const { return color_; }
    void setColor(QColor color);

    // Bounds that a drag may not leave, in the parent's units; empty means the parent's rect.
    void setDragBounds(const QRectF& bounds) { dragBounds_ = bounds; }
    QRectF dragBounds() const;

    // True while the user moves, resizes or draws the frame with the mouse.
    bool isDragging() const { return drag_ != Drag::None && drag_ != Drag::DrawPending; }
    // True from a press of the left button on the frame or beside it until its release.
    bool buttonHeld() const { return drag_ != Drag::None; }
    // Whether a press at this point of the parent would take the frame (its inside or a grip)
    // rather than draw a new one.
    bool hits(QPointF parentPoint) const;

    // What painting a frame at `frame` (the parent's units) touches, in whole units: its four
    // edges and four grips with a unit to spare for the rounding to device pixels.
    static QRegion paintedRegion(const QRectF& frame);

  Q_SIGNALS:
    // The user changed the frame with the mouse (sent for every step of a drag).
    void draggedByUser();
    // The mouse button that moved, resized or drew the frame was released.
    void dragFinished();
    // The left button was pressed and released beside the frame without a drag.
    void clickedBeside(QPointF parentPoint);
    // The mouse entered the parent, or was pressed, moved or released over the frame or its
    // parent (parent's units); sent after the frame has handled it.
    void pointerAt(QPointF parentPoint);
    // The mouse left the parent.
    void pointerLeft();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // DrawPending: pressed outside the frame, not yet moved far enough to draw.
    enum class Drag { None, Move, TopLeft, TopRight, BottomLeft, BottomRight, DrawPending, Draw };
    Drag hitTest(QPointF local) const;
    // Repaints what the frame covered at `before` and what it covers now.
    void repaintChange(const QRectF& before);
    void moveOrHover(QMouseEvent* event, QPointF local);
    // The drag's handling in the parent's units, wherever the mouse events arrive.
    void startDrawing(QPointF parentPoint);
    void dragTo(QPointF parentPoint);
    bool finishDrag();
    void dropLostDrag();

    float x_ = 0, y_ = 0, w_ = 70, h_ = 70;
    QColor color_ = Qt::black;
    QRectF dragBounds_;
    Drag drag_ = Drag::None;
    QPointF pressParent_;
    QRectF pressRect_;
};

}  // namespace tessarin
