/*
 * Fits control texts into fixed designed widths: one function shrinks a widget's font pixel by
 * pixel, and the other measures the room a radio button has for its label.
 */
#include "dialogs/fit_text.h"

#include <QFont>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

namespace tessarin {

void fitFontToWidth(QWidget* widget, const QString& text, int width, int minimumPixelSize) {
    QFont font = widget->font();
    int size = font.pixelSize();
    // A font set in points has no pixel size, so its line height is used as the starting pixel
    // size.
    if (size <= 0) size = QFontMetrics(font).height();
    while (size > minimumPixelSize && QFontMetrics(font).horizontalAdvance(text) > width) {
        font.setPixelSize(--size);
    }
    if (font != widget->font()) widget->setFont(font);
}

int radioTextWidth(const QWidget* radio) {
    const QStyle* style = radio->style();
    return radio->width() - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio) -
           style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, radio) - 2;
}

}  // namespace tessarin
