#include "widgets/loupe.h"

#include <QPainter>
#include <cmath>

namespace tessarin {

namespace {
constexpr QRgb kBackground = 0xFF303030;  // the label band and the border's surround
constexpr QRgb kOutside = 0xFF1C1C1C;     // cells beyond the picture's edge
constexpr QRgb kOutsideHatch = 0xFF3A3A3A;
const QColor kGrid(128, 128, 128, 90);        // between cells: every cell keeps its colour inside
const QColor kCrosshair(255, 255, 255, 120);  // the grid lines along the centre row and column
constexpr int kLabelLines = 2;
constexpr int kLabelPadding = 3;

}  // namespace

Loupe::Loupe(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loupe"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Every pixel is painted: moving the loupe repaints only the picture it uncovers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
    hide();
}

int Loupe::cellPixels() const {
    return loupeCellPixels(devicePixelRatioF());
}

int Loupe::labelHeight() const {
    return kLabelLines * fontMetrics().height() + 2 * kLabelPadding;
}

QSize Loupe::sizeFor(double ratio) const {
    // The grid and its one-pixel border in device pixels, rounded up to whole view units.
    const int gridDevice = kCells * loupeCellPixels(ratio) + 2 * kGridOffset;
    const int side = int(std::ceil(gridDevice / ratio - 1e-9));
    return {side, side + labelHeight()};
}

void Loupe::setPixel(const QImage& picture, QPoint pixel) {
    const QSize size = sizeFor(devicePixelRatioF());
    if (this->size() != size) resize(size);
    if (pixel == pixel_ && picture.constBits() == picture_.constBits() &&
        picture.size() == picture_.size())
        return;
    picture_ = picture;
    pixel_ = pixel;
    update();
}

void Loupe::clear() {
    picture_ = QImage();
    hide();
}

QString Loupe::coordinatesText() const {
    return QStringLiteral("%1, %2").arg(pixel_.x()).arg(pixel_.y());
}

QString Loupe::colourText() const {
    if (!picture_.valid(pixel_)) return QStringLiteral("-");
    return QStringLiteral("#%1")
        .arg(picture_.pixel(pixel_) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
        .toUpper();
}

const QImage& Loupe::overlay(int cell) {
    const int grid = kCells * cell;
    if (overlay_.width() == grid + 1) return overlay_;
    overlay_ = QImage(grid + 1, grid + 1, QImage::Format_ARGB32_Premultiplied);
    overlay_.fill(Qt::transparent);
    QPainter p(&overlay_);
    const int half = kCells / 2;
    // The grid takes the first row and column of each cell; the rest of the cell is the pixel.
    for (int i = 1; i < kCells; ++i) {
        const QColor& line = (i == half || i == half + 1) ? kCrosshair : kGrid;
        p.fillRect(QRect(i * cell, 0, 1, grid), line);
        p.fillRect(QRect(0, i * cell, grid, 1), line);
    }
    // The crosshair's box on the pointer's pixel: dark on the grid lines around it, light just
    // inside them; the cells around keep every pixel of theirs.
    const QRect centre(half * cell, half * cell, cell, cell);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(centre);  // a stroked rectangle covers its size plus the pen's width
    if (cell >= 5) {
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(centre.adjusted(1, 1, -1, -1));
    }
    return overlay_;
}

void Loupe::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(kBackground));
    const double ratio = devicePixelRatioF();
    const int cell = cellPixels();
    const int grid = kCells * cell;
    const int half = kCells / 2;

    // The cells, in device pixels: the painter's scale undone, the widget placed on whole device
    // pixels by its owner.
    p.save();
    p.scale(1.0 / ratio, 1.0 / ratio);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect gridRect(kGridOffset, kGridOffset, grid, grid);
    p.fillRect(gridRect.adjusted(-1, -1, 1, 1), Qt::black);
    const QRect source(pixel_.x() - half, pixel_.y() - half, kCells, kCells);
    if (!picture_.isNull()) {
        // Pixels beyond the picture come out as 0 and are hatched over below.
        p.drawImage(gridRect, picture_.copy(source));
    }
    for (int row = 0; row < kCells; ++row) {
        for (int col = 0; col < kCells; ++col) {
            if (picture_.valid(source.left() + col, source.top() + row)) continue;
            const QRect c(kGridOffset + col * cell, kGridOffset + row * cell, cell, cell);
            p.fillRect(c, QColor::fromRgb(kOutside));
            p.fillRect(QRect(c.topLeft(), QSize(cell / 2, cell / 2)),
                       QColor::fromRgb(kOutsideHatch));
            p.fillRect(QRect(c.center() + QPoint(1, 1), QSize(cell / 2, cell / 2)) & c,
                       QColor::fromRgb(kOutsideHatch));
        }
    }
    p.drawImage(QPoint(kGridOffset, kGridOffset), overlay(cell));
    p.restore();

    // The label: the coordinates, then a swatch of the colour and its #RRGGBB.
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    const int top = height() - labelHeight() + kLabelPadding;
    p.setPen(QColor(0xE0, 0xE0, 0xE0));
    p.drawText(QPoint(4, top + metrics.ascent()), coordinatesText());
    const int swatch = line - 2;
    const QRect swatchRect(4, top + line + 1, swatch, swatch);
    if (picture_.valid(pixel_)) {
        p.fillRect(swatchRect, QColor::fromRgb(picture_.pixel(pixel_)));
        p.drawRect(swatchRect.adjusted(0, 0, -1, -1));
    }
    p.drawText(QPoint(8 + swatch, top + line + metrics.ascent()), colourText());
}

}  // namespace tessarin
