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

    // The picture's pixels; null while the picture is empty or one solid colour.
    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& picture);
    // Fills the picture with one colour, keeping its size (an empty picture stays empty).
    // A filled picture is kept as its size and colour, not as a frame of pixels: after a
    // capture it would otherwise cost a copy of the whole frame.
    void fillPicture(QRgb argb);
    QSize pictureSize() const;
    bool isSolidFill() const { return solidSize_.isValid(); }
    QRgb solidColor() const { return solidColor_; }

    // Whether the picture is drawn. A hidden picture keeps its pixels and size and leaves the
    // view showing what is behind it (the tool bar's panel under its small grey picture).
    void setPictureShown(bool shown);
    bool pictureShown() const { return shown_; }

    // Where the picture is drawn inside the widget, in the widget's units; and where it would
    // be drawn were the widget viewSize large.
    QRectF pictureRect() const { return pictureRectFor(size()); }
    QRectF pictureRectFor(QSize viewSize) const;

    // While the window is hidden, sizes its paint buffer to the size the window will show at
    // (its present size when none is given) and writes every page of it once. A buffer for a
    // window that grows (to full screen) is fresh memory, and the first write to each of its
    // pages is slow; doing it before the window shows takes that out of the time to the first
    // picture. Does nothing on a visible window.
    void prepareWindowBuffer(QSize windowSize = QSize());

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // An opaque picture that covers the whole widget hides what is behind it: the window and
    // its panels then skip painting their backgrounds there (a full-screen picture would
    // otherwise be painted over several full-screen fills).
    void updateOpaque();

    QImage picture_;
    QSize solidSize_;  // valid while the picture is one solid colour
    QRgb solidColor_ = 0;
    bool shown_ = true;
};

}  // namespace tessarin
