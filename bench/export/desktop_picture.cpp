/*
 * Draws a fixed, desktop-like test picture: a gradient wallpaper, three overlapping windows with
 * title bars, side panels and random text, a task bar of coloured squares, and a noisy gradient
 * patch written straight into the pixels. A single fixed-seed generator is passed through every
 * drawing step in order. The number and order of random draws therefore decide every pixel, so
 * reordering or resizing any step changes the output for every later step. All QPainter work ends
 * before the raw pixel writes begin, and a last pass makes every alpha 0xFF.
 */
#include "desktop_picture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <random>

namespace tessarin::bench {
namespace {

// A photo stand-in: a smooth two-way gradient with grain, written pixel by pixel.
void paintPhoto(QImage& image, const QRect& area, std::mt19937& rng) {
    // Grain with a standard deviation of 6 levels, drawn separately for each channel of each
    // pixel.
    std::normal_distribution<double> grain(0.0, 6.0);
    // Clipping to the image keeps every write inside a scan line, whatever area is asked for.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            // u and v run from 0 at the area's left and top edges to just under 1. For example,
            // red goes from 40 at the left edge to nearly 220 at the right edge before grain is
            // added. The clamp keeps each channel within 0 to 255.
            const double u = double(x - r.left()) / r.width();
            const double v = double(y - r.top()) / r.height();
            auto channel = [&](double base) { return std::clamp(int(base + grain(rng)), 0, 255); };
            line[x] =
                qRgb(channel(40 + 180 * u), channel(90 + 120 * v), channel(200 - 150 * u * v));
        }
    }
}

void paintWindow(QPainter& p, const QRect& frame, const QString& title, int textLines,
                 std::mt19937& rng, double scale) {
    // Sizes are designed for 1080 rows and multiplied by scale. At 2160 rows the title bar is 60
    // px and the side panel is 360 px.
    const int bar = int(30 * scale);
    p.fillRect(frame, QColor(0xF3, 0xF3, 0xF3));
    p.setPen(QColor(0x70, 0x70, 0x70));
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.fillRect(QRect(frame.left() + 1, frame.top() + 1, frame.width() - 2, bar),
               QColor(0x2B, 0x57, 0x9A));
    QFont titleFont("Liberation Sans");
    titleFont.setPixelSize(int(15 * scale));
    p.setFont(titleFont);
    p.setPen(Qt::white);
    p.drawText(frame.left() + int(10 * scale), frame.top() + int(21 * scale), title);

    // A side panel and a tool strip: flat areas with thin borders, as applications draw them.
    const QRect side(frame.left() + 1, frame.top() + bar + 1, int(180 * scale),
                     frame.height() - bar - 2);
    p.fillRect(side, QColor(0xE6, 0xE9, 0xEF));
    p.setPen(QColor(0xC8, 0xCC, 0xD4));
    p.drawLine(side.topRight(), side.bottomRight());

    std::uniform_int_distribution<int> wordLength(2, 9);
    std::uniform_int_distribution<int> letter(0, 25);
    QFont body("Liberation Sans");
    body.setPixelSize(int(13 * scale));
    p.setFont(body);
    const int lineHeight = int(18 * scale);
    for (int i = 0; i < textLines; ++i) {
        const int y = frame.top() + bar + int(24 * scale) + i * lineHeight;
        // Stops when the next line would pass the frame's bottom, so textLines is only an upper
        // bound. At scale 1, lines are 18 px apart.
        if (y > frame.bottom() - lineHeight) break;
        QString text;
        // Appends words of 2 to 9 random lowercase letters until the line has at least 90
        // characters. Every drawn line uses up random values, so the next window's text depends on
        // how many lines fit in this one.
        while (text.size() < 90) {
            for (int n = wordLength(rng); n > 0; --n) text += QChar('a' + letter(rng));
            text += ' ';
        }
        p.setPen(i % 7 == 0 ? QColor(0x1A, 0x4D, 0xB0) : QColor(0x20, 0x20, 0x20));
        p.drawText(side.right() + int(12 * scale), y, text);
        // The side panel shows the first 18 characters of only the first 20 lines.
        if (i < 20) p.drawText(side.left() + int(10 * scale), y, text.left(18));
    }
}

}  // namespace

QImage desktopPicture(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    const double scale = height / 1080.0;
    // A constant seed is what makes the same size give the same pixels on every run.
    std::mt19937 rng(12345);

    QPainter p(&image);
    QLinearGradient wallpaper(0, 0, width, height);
    wallpaper.setColorAt(0, QColor(0x0F, 0x3B, 0x5F));
    wallpaper.setColorAt(1, QColor(0x3A, 0x6E, 0x8F));
    p.fillRect(image.rect(), wallpaper);

    // Turns fractions of the picture into pixels. For example, at 1920 x 1080, rect(0.03, 0.05,
    // 0.55, 0.62) becomes x 57, y 54, 1056 x 669.
    auto rect = [&](double x, double y, double w, double h) {
        return QRect(int(x * width), int(y * height), int(w * width), int(h * height));
    };
    // Later windows are painted over earlier ones where they overlap.
    paintWindow(p, rect(0.03, 0.05, 0.55, 0.62), "Editor - notes.txt", 200, rng, scale);
    paintWindow(p, rect(0.40, 0.30, 0.50, 0.55), "Files", 200, rng, scale);
    paintWindow(p, rect(0.62, 0.04, 0.35, 0.22), "Terminal", 200, rng, scale);

    // Task bar with a row of flat icons.
    const QRect bar(0, height - int(48 * scale), width, int(48 * scale));
    p.fillRect(bar, QColor(0x20, 0x20, 0x24));
    for (int i = 0; i < 12; ++i) {
        // Hues step by 29 degrees, so the 12 icons span 0 to 319 degrees.
        const QColor icon = QColor::fromHsv((i * 29) % 360, 160, 220);
        p.fillRect(QRect(int((60 + i * 56) * scale), bar.top() + int(8 * scale), int(32 * scale),
                         int(32 * scale)),
                   icon);
    }
    // The painter is ended before paintPhoto and the alpha pass write through scanLine, so no
    // painting happens after those direct writes.
    p.end();

    paintPhoto(image, rect(0.05, 0.70, 0.30, 0.22), rng);
    // Capture back-ends deliver opaque pixels; make sure every alpha is 0xFF.
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // In Format_ARGB32 each pixel is 0xAARRGGBB. ORing in 0xFF000000 sets alpha to opaque and
        // leaves the colour unchanged.
        for (int x = 0; x < width; ++x) line[x] |= 0xFF000000u;
    }
    return image;
}

}  // namespace tessarin::bench
