#pragma once

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tessarin::test {

// The faces a Debian desktop shows its texts in, loaded from their files so that the pictures
// do not depend on fontconfig's choices. Empty when the file is missing.
inline QString fontFamilyFromFile(const QString& path) {
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

inline QString liberationSans() {
    static const QString family = fontFamilyFromFile(
        QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"));
    return family;
}
inline QString ipaGothic() {
    static const QString family =
        fontFamilyFromFile(QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"));
    return family;
}
inline QString ipaPGothic() {
    static const QString family =
        fontFamilyFromFile(QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"));
    return family;
}

// Lines of text drawn as a screen shows them: anti-aliased, pixelSize pixels high, with the
// line spacing of a dialog and a margin of about half a line, as a user frames a paragraph.
// Light on dark draws light grey text on a dark grey background.
inline QImage textPicture(const QStringList& lines, const QString& family, int pixelSize,
                          bool lightOnDark) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    const int margin = std::max(4, pixelSize / 2);
    const int lineStep = static_cast<int>(std::lround(metrics.height() * 1.3));
    QImage picture(width + 2 * margin, lineStep * static_cast<int>(lines.size()) + 2 * margin,
                   QImage::Format_RGB32);
    picture.fill(lightOnDark ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xfa, 0xfa, 0xfa));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(lightOnDark ? QColor(0xe6, 0xe6, 0xe6) : QColor(0x20, 0x20, 0x20));
    int y = margin + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(margin, y, line);
        y += lineStep;
    }
    return picture;
}

// Columns of Japanese written top to bottom, the first column on the right, one character a
// cell of pixelSize plus a little, dark on light.
inline QImage verticalTextPicture(const QStringList& columns, const QString& family,
                                  int pixelSize) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    qsizetype rows = 0;
    for (const QString& column : columns) rows = std::max(rows, column.size());
    const int columnStep = pixelSize * 3 / 2;
    const int rowStep = pixelSize + 2;
    const int margin = pixelSize / 2;
    QImage picture(static_cast<int>(columns.size()) * columnStep + 2 * margin,
                   static_cast<int>(rows) * rowStep + 2 * margin, QImage::Format_RGB32);
    picture.fill(QColor(0xfa, 0xfa, 0xfa));
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const int x = picture.width() - margin - static_cast<int>(c + 1) * columnStep;
        for (qsizetype r = 0; r < columns[c].size(); ++r) {
            painter.drawText(QRect(x, margin + static_cast<int>(r) * rowStep, columnStep, rowStep),
                             Qt::AlignCenter, columns[c].mid(r, 1));
        }
    }
    return picture;
}

}  // namespace tessarin::test
