#pragma once

class QString;
class QWidget;

namespace tessarin {

// Lowers the widget's font pixel size until `text` fits `width` logical pixels, never below
// `minimumPixelSize`. The windows keep their designed control sizes; the fonts at hand (other
// faces than the design's) may be wider, and a clipped label is worse than a smaller one.
// Call it once the widget is polished, so the style sheet's font family is in force.
void fitFontToWidth(QWidget* widget, const QString& text, int width, int minimumPixelSize = 9);

// The width a radio button leaves for its text beside the indicator.
int radioTextWidth(const QWidget* radio);

}  // namespace tessarin
