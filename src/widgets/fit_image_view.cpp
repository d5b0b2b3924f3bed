/*
 * Shows a picture, or a solid colour kept only as a size and a colour, scaled to fit the widget
 * with its aspect kept and centred. Every change goes through updateOpaque, which marks the widget
 * opaque only when an opaque picture fills it exactly, and then calls update(). paintEvent draws
 * 1:1 in device pixels when the fitted rectangle matches the picture's pixels, and otherwise
 * scales without smoothing.
 */
#include "widgets/fit_image_view.h"

#include <QBackingStore>
#include <QPainter>
#include <cmath>

namespace tessarin {

FitImageView::FitImageView(QWidget* parent) : QWidget(parent) {
    // Starts not opaque; updateOpaque turns it on only when a picture covers the widget.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void FitImageView::setPicture(const QImage& picture) {
    picture_ = picture;
    // An invalid solid size ends solid-fill mode, since isSolidFill tests its validity.
    solidSize_ = QSize();
    updateOpaque();
    update();
}

void FitImageView::fillPicture(QRgb argb) {
    const QSize size = pictureSize();
    if (size.isEmpty()) return;
    // The size was read before the pixels are dropped, so filling twice keeps the first size.
    picture_ = QImage();
    solidSize_ = size;
    solidColor_ = argb;
    updateOpaque();
    update();
}

void FitImageView::setPictureShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    updateOpaque();
    update();
}

QSize FitImageView::pictureSize() const {
    return isSolidFill() ? solidSize_ : picture_.size();
}

QRectF FitImageView::pictureRectFor(QSize viewSize) const {
    const QSize size = pictureSize();
    const int vw = viewSize.width();
    const int vh = viewSize.height();
    if (size.isEmpty() || vw <= 0 || vh <= 0) return QRectF(0, 0, vw, vh);
    const double sx = double(vw) / size.width();
    const double sy = double(vh) / size.height();
    // The smaller scale keeps the aspect: a 1920x1080 picture in an 800x600 view gives s =
    // 800/1920, so 800x450 at (0, 75).
    const double s = std::min(sx, sy);
    const double w = size.width() * s;
    const double h = size.height() * s;
    return QRectF((vw - w) / 2.0, (vh - h) / 2.0, w, h);
}

void FitImageView::prepareWindowBuffer(QSize windowSize) {
    QWidget* top = window();
    QBackingStore* store = top->backingStore();
    if (!windowSize.isValid()) windowSize = top->size();
    if (!store || top->isVisible() || windowSize.isEmpty()) return;
    // The window paints itself in full when it shows: nothing written here is ever seen.
    const QRect all(QPoint(), windowSize);
    if (store->size() != all.size()) store->resize(all.size());
    store->beginPaint(all);
    if (QPaintDevice* device = store->paintDevice()) {
        QPainter p(device);
        p.fillRect(all, Qt::black);
    }
    store->endPaint();
}

void FitImageView::resizeEvent(QResizeEvent*) {
    updateOpaque();
}

void FitImageView::updateOpaque() {
    // A solid fill never counts as covering: picture_ is null then.
    const bool covers = shown_ && !picture_.isNull() && !picture_.hasAlphaChannel() &&
                        pictureRect() == QRectF(rect()) && !rect().isEmpty();
    setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

void FitImageView::paintEvent(QPaintEvent*) {
    if (!shown_) return;
    QPainter p(this);
    if (isSolidFill()) {
        p.fillRect(pictureRect(), QColor::fromRgba(solidColor_));
        return;
    }
    if (picture_.isNull()) return;
    const QRectF target = pictureRect();
    const qreal dpr = devicePixelRatioF();
    const QSizeF devicePixels = target.size() * dpr;
    // For example a 960x540 target at a display scale of 2 is 1920x1080 device pixels, matching a
    // 1920x1080 picture.
    if (std::abs(devicePixels.width() - picture_.width()) < 0.01 &&
        std::abs(devicePixels.height() - picture_.height()) < 0.01) {
        // One picture pixel per device pixel: undo the display scale so the painter copies
        // the rows as they are instead of going through its scaling path.
        p.scale(1.0 / dpr, 1.0 / dpr);
        p.drawImage(QPointF(std::round(target.left() * dpr), std::round(target.top() * dpr)),
                    picture_);
        return;
    }
    // Nearest-neighbour: a picture of the screen at its own resolution maps pixel for pixel.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(target, picture_);
}

}  // namespace tessarin
