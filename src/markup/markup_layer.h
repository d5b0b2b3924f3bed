#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

namespace tessarin {

class MarkupEditor;

// The marks shown over the frozen picture: a transparent widget laid over the picture view,
// covering its parent (it follows the parent's size). It paints the editor's marks, the mark
// being drawn or typed and the selection through the picture-to-view mapping it is given, turns
// its mouse events into picture pixels for the editor, and hosts the typing of a text with the
// input method (pre-edit shown underlined).
//
// The mouse: with no tool chosen the layer takes only presses on marks (its mask is the marks'
// shapes) and lets every other event through to what lies under it, the selection frame (a
// press there drops the selection); with a tool it takes the whole picture. An event the editor
// does not use is ignored, so it goes on to the parent. Keys reach the editor here only while a
// text is typed (the layer then has the focus); otherwise the window passes its keys to
// MarkupEditor::keyPress itself.
class MarkupLayer : public QWidget {
    Q_OBJECT
  public:
    // How far from a mark's stroke a press takes it, in view units.
    static constexpr double kHitTolerance = 4.0;

    MarkupLayer(MarkupEditor& editor, QWidget* parent);

    // Where the picture lies in this widget (its units) and the picture's size in pixels: at
    // 150 % a 1920 x 1080 picture filling the widget lies at (0, 0, 1280, 720).
    void setPictureGeometry(const QRectF& pictureRect, QSize pictureSize);
    QRectF pictureRect() const { return pictureRect_; }
    // The frozen picture, for showing pixelated areas (shared, not copied).
    void setPicture(const QImage& picture);

    QPointF toPicture(QPointF layerPoint) const;
    QRectF toLayer(const QRectF& pictureArea) const;

    // The caret, the text and the font of a text being typed, for the input method.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // Which mouse events the layer takes (see the class comment), and its cursor.
    void updateMouseRouting();
    void showChange(const QRectF& pictureArea);
    void typingChanged(bool typing);
    // A press that goes past the layer to the picture or the frame drops the selection.
    void pressPassedBy(const QMouseEvent& event);
    QTransform pictureToLayer() const;

    MarkupEditor& editor_;
    QRectF pictureRect_;
    QSize pictureSize_;
    QImage picture_;
    QPointer<QWidget> focusBeforeTyping_;
};

}  // namespace tessarin
