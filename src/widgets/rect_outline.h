#pragma once

#include <QObject>
#include <QRect>
#include <array>

class QWidget;

namespace tessarin {

// An outline drawn over a widget: four thin opaque strips along the inside of a rectangle. The
// strips are widgets of their own, so moving the outline repaints only the strips it leaves and
// the ones it covers, never the whole rectangle under it, and nothing of it is in the pixels of
// the widget it is drawn over.
class RectOutline : public QObject {
    Q_OBJECT
  public:
    static constexpr int kThickness = 2;

    explicit RectOutline(QWidget* parent);

    // Outlines `rect` (the parent's units) above the parent's other children but below `below`.
    void showAt(const QRect& rect, QWidget* below);
    void hide();
    bool isVisible() const { return shown_; }
    QRect rect() const { return rect_; }

  private:
    std::array<QWidget*, 4> edges_{};
    QRect rect_;
    bool shown_ = false;
};

}  // namespace tessarin
