#include "text_recognition/screen_text_preparation.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace tessarin {

namespace {

// The line height the engine reads best, in pixels of its input. Measured on Japanese and
// English screen text at 12 to 40 pixels: fewer errors than lines of 28, 44, 48 or 60 pixels,
// and than enlarging by fractions to exactly 40 or 48.
constexpr int kWantedLineHeight = 36;
constexpr int kMostEnlargement = 4;
// Enlarging stops here (pixels of the engine's input): a large region has large enough text or
// too much of it to read in reasonable time anyway.
constexpr qint64 kMostEnlargedPixels = 24'000'000;
// The background added round the region.
constexpr int kMargin = 12;

std::array<qint64, 256> histogram(const QImage& grey) {
    std::array<qint64, 256> counts{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) ++counts[row[x]];
    }
    return counts;
}

int mostCommonLevel(const std::array<qint64, 256>& counts) {
    return static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

// Spreads the picture's levels over the whole range so that faint text on a tinted background
// reaches black and white.
void stretchContrast(QImage& grey) {
    const std::array<qint64, 256> counts = histogram(grey);
    int low = 0;
    while (low < 255 && counts[low] == 0) ++low;
    int high = 255;
    while (high > 0 && counts[high] == 0) --high;
    if (high - low < 16 || (low == 0 && high == 255)) return;
    std::array<uchar, 256> map{};
    for (int v = 0; v < 256; ++v) {
        map[v] = static_cast<uchar>(std::clamp((v - low) * 255 / (high - low), 0, 255));
    }
    for (int y = 0; y < grey.height(); ++y) {
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) row[x] = map[row[x]];
    }
}

}  // namespace

bool isLightOnDark(const QImage& grey) {
    if (grey.isNull()) return false;
    return mostCommonLevel(histogram(grey)) < 128;
}

int typicalLineHeight(const QImage& greyDarkOnLight) {
    if (greyDarkOnLight.isNull()) return 0;
    const std::array<qint64, 256> counts = histogram(greyDarkOnLight);
    const int background = mostCommonLevel(counts);
    int darkest = 0;
    while (darkest < 255 && counts[darkest] == 0) ++darkest;
    if (background - darkest < 48) return 0;  // nothing stands out from the background
    // Ink: darker than halfway between the background and the darkest pixels.
    const int threshold = (background + darkest) / 2;
    std::vector<int> bands;
    int band = 0;
    for (int y = 0; y <= greyDarkOnLight.height(); ++y) {
        bool ink = false;
        if (y < greyDarkOnLight.height()) {
            const uchar* row = greyDarkOnLight.constScanLine(y);
            ink = std::any_of(row, row + greyDarkOnLight.width(),
                              [threshold](uchar v) { return v < threshold; });
        }
        if (ink) {
            ++band;
        } else if (band > 0) {
            // Rules and underlines are no text lines.
            if (band >= 4) bands.push_back(band);
            band = 0;
        }
    }
    if (bands.empty()) return 0;
    std::nth_element(bands.begin(), bands.begin() + bands.size() / 2, bands.end());
    return bands[bands.size() / 2];
}

int textScaleFactor(int lineHeight, QSize regionSize) {
    if (lineHeight <= 0 || regionSize.isEmpty()) return 1;
    int factor = std::clamp((kWantedLineHeight + lineHeight / 2) / lineHeight, 1, kMostEnlargement);
    const qint64 area = qint64(regionSize.width()) * regionSize.height();
    while (factor > 1 && area * factor * factor > kMostEnlargedPixels) --factor;
    return factor;
}

QImage withBackgroundMargin(const QImage& grey, const QRect& area, int margin, int background) {
    QImage framed(area.width() + 2 * margin, area.height() + 2 * margin, QImage::Format_Grayscale8);
    framed.fill(QColor(background, background, background));
    for (int y = 0; y < area.height(); ++y) {
        std::copy_n(grey.constScanLine(area.y() + y) + area.x(), area.width(),
                    framed.scanLine(margin + y) + margin);
    }
    return framed;
}

PreparedScreenText prepareScreenText(const QImage& screenPixels) {
    PreparedScreenText prepared;
    if (screenPixels.isNull()) return prepared;
    // Transparent pixels count as white, as they show on the clipboard's usual background.
    // The pixels as they are, whatever display scale the picture was taken at.
    QImage opaque = screenPixels;
    opaque.setDevicePixelRatio(1.0);
    if (opaque.hasAlphaChannel()) {
        QImage onWhite(opaque.size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        QPainter painter(&onWhite);
        painter.drawImage(0, 0, opaque);
        painter.end();
        opaque = onWhite;
    }
    QImage grey = opaque.convertToFormat(QImage::Format_Grayscale8);
    prepared.inverted = isLightOnDark(grey);
    if (prepared.inverted) grey.invertPixels();
    stretchContrast(grey);
    prepared.lineHeight = typicalLineHeight(grey);
    prepared.scale = textScaleFactor(prepared.lineHeight, grey.size());
    if (prepared.scale > 1) {
        // Smoothly: enlarging without interpolation gave the engine five times the errors on
        // 12- and 13-pixel Japanese.
        grey = grey.scaled(grey.width() * prepared.scale, grey.height() * prepared.scale,
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_Grayscale8);
    }
    prepared.image =
        withBackgroundMargin(grey, grey.rect(), kMargin, mostCommonLevel(histogram(grey)));
    return prepared;
}

}  // namespace tessarin
