#include "widgets/fit_image_view.h"

#include <QPainter>

namespace tessarin {

FitImageView::FitImageView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void FitImageView::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void FitImageView::fillPicture(QRgb argb) {
    if (!picture_.isNull()) picture_.fill(QColor::fromRgba(argb));
    update();
}

QRectF FitImageView::pictureRect() const {
    if (picture_.isNull() || width() <= 0 || height() <= 0) return QRectF(0, 0, width(), height());
    const double sx = double(width()) / picture_.width();
    const double sy = double(height()) / picture_.height();
    const double s = std::min(sx, sy);
    const double w = picture_.width() * s;
    const double h = picture_.height() * s;
    return QRectF((width() - w) / 2.0, (height() - h) / 2.0, w, h);
}

void FitImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (picture_.isNull()) return;
    // Nearest-neighbour: a picture of the screen at its own resolution maps pixel for pixel.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(pictureRect(), picture_);
}

}  // namespace tessarin
