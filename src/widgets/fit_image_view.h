#pragma once

#include <QImage>
#include <QWidget>

namespace tessarin {

// Shows a picture scaled to fit the widget, aspect kept, centred. A picture that holds one
// pixel per device pixel of the widget is drawn 1:1, so a frozen screen stays crisp at any
// display scale.
class FitImageView : public QWidget {
    Q_OBJECT
  public:
    explicit FitImageView(QWidget* parent = nullptr);

    const QImage& picture() const { return picture_; }
    QImage& picture() { return picture_; }
    void setPicture(const QImage& picture);
    // Fills the picture with one colour, keeping its size (an empty picture stays empty).
    void fillPicture(QRgb argb);

    // Where the picture is drawn inside the widget, in the widget's units.
    QRectF pictureRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage picture_;
};

}  // namespace tessarin
