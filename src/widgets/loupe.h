#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "widgets/loupe_cells.h"

namespace tessarin {

// A magnifier over the frozen picture: the pixels around one picture pixel, each as a square cell
// of whole device pixels, with a grid, a crosshair on the centre pixel and, below, that pixel's
// picture coordinates and colour. It is a widget of its own over the picture: nothing of it is
// ever in the picture's pixels, so nothing of it can reach a copy.
class Loupe : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kCells =
        kLoupeCells;  // picture pixels a side; the centre one is the pointer's

    explicit Loupe(QWidget* parent);

    // Shows the cells around `pixel` of `picture`. The picture is shared, not copied; clear()
    // lets go of it. Repaints only when something shown changes.
    void setPixel(const QImage& picture, QPoint pixel);
    void clear();

    QPoint pixel() const { return pixel_; }
    // Device pixels a cell takes at the widget's present scale.
    int cellPixels() const;
    // Where the grid's first cell starts, in device pixels from the widget's corner.
    static constexpr int kGridOffset = 1;
    // "x, y" and "#RRGGBB" of the centre pixel ("-" outside the picture).
    QString coordinatesText() const;
    QString colourText() const;

    // The size the loupe takes, in view units, at the given device pixel ratio.
    QSize sizeFor(double devicePixelRatio) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int labelHeight() const;
    // The grid, the crosshair and its box for a cell size, drawn once: a move then blends one
    // picture over the cells instead of drawing some thirty lines.
    const QImage& overlay(int cell);

    QImage picture_;
    QPoint pixel_;
    QImage overlay_;
};

}  // namespace tessarin
