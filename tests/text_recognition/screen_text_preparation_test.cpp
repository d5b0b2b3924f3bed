#include "text_recognition/screen_text_preparation.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>

namespace tessarin {
namespace {

// A picture of text-like lines: dark bars lineHeight high, with gaps of half that between
// them, on a light background (or the reverse).
QImage barsPicture(QSize size, int lineHeight, int lines, bool lightOnDark,
                   QImage::Format format = QImage::Format_RGB32) {
    QImage picture(size, format);
    picture.fill(lightOnDark ? QColor(30, 30, 40) : QColor(245, 245, 245));
    QPainter painter(&picture);
    const int step = lineHeight + lineHeight / 2;
    for (int i = 0; i < lines; ++i) {
        painter.fillRect(10, 5 + i * step, size.width() - 20, lineHeight,
                         lightOnDark ? QColor(220, 220, 220) : QColor(20, 20, 20));
    }
    return picture;
}

TEST(ScreenTextPreparation, ScaleFactorFollowsTheLineHeight) {
    struct Case {
        int lineHeight;
        QSize size;
        int factor;
    };
    const Case cases[] = {
        {0, {400, 100}, 1},   // no text found: as it is
        {8, {400, 100}, 4},   // tiny text: at most four times
        {12, {400, 100}, 3},  // 12-pixel screen text: three times
        {14, {400, 100}, 3},   {16, {400, 100}, 2},   {20, {400, 100}, 2},
        {24, {400, 100}, 2},   {25, {400, 100}, 1},    // large enough
        {40, {400, 100}, 1},   {12, {3000, 2100}, 1},  // twice would make 25 million pixels
        {12, {2000, 1500}, 2},                         // twice: 12 million, three times 27 million
        {12, {1500, 1000}, 3},                         // three times: 13.5 million
        {12, {0, 100}, 1},                             // an empty region
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textScaleFactor(c.lineHeight, c.size), c.factor)
            << c.lineHeight << " px lines in " << c.size.width() << "x" << c.size.height();
    }
}

TEST(ScreenTextPreparation, FindsTheHeightOfTheTextLines) {
    const QImage lines =
        barsPicture({300, 200}, 14, 5, false).convertToFormat(QImage::Format_Grayscale8);
    EXPECT_EQ(typicalLineHeight(lines), 14);
    QImage blank(200, 100, QImage::Format_Grayscale8);
    blank.fill(QColor(240, 240, 240));
    EXPECT_EQ(typicalLineHeight(blank), 0);
    // A one-pixel rule under a single line is no line of its own.
    QImage withRule = barsPicture({300, 60}, 18, 1, false);
    QPainter(&withRule).fillRect(0, 40, 300, 1, Qt::black);
    EXPECT_EQ(typicalLineHeight(withRule.convertToFormat(QImage::Format_Grayscale8)), 18);
}

TEST(ScreenTextPreparation, MakesDarkTextOnLightEnlargedWithAMargin) {
    struct Case {
        const char* name;
        QImage picture;
        bool inverted;
        int scale;
    };
    const Case cases[] = {
        {"dark on light, 12-pixel lines", barsPicture({200, 60}, 12, 2, false), false, 3},
        {"light on dark, 12-pixel lines", barsPicture({200, 60}, 12, 2, true), true, 3},
        {"light on dark, large lines", barsPicture({400, 200}, 40, 2, true), true, 1},
        {"transparent picture counts as on white",
         barsPicture({200, 60}, 12, 2, false, QImage::Format_ARGB32), false, 3},
    };
    for (const Case& c : cases) {
        const PreparedScreenText prepared = prepareScreenText(c.picture);
        EXPECT_EQ(prepared.inverted, c.inverted) << c.name;
        EXPECT_EQ(prepared.scale, c.scale) << c.name;
        ASSERT_EQ(prepared.image.format(), QImage::Format_Grayscale8) << c.name;
        EXPECT_GT(prepared.image.width(), c.picture.width() * c.scale) << c.name;
        EXPECT_GT(prepared.image.height(), c.picture.height() * c.scale) << c.name;
        // Light background (the corner, in the margin) and dark text (the middle of a bar),
        // stretched to the ends of the range.
        EXPECT_GE(qGray(prepared.image.pixel(0, 0)), 250) << c.name;
        const int firstBarMiddle = 12 + (5 + 6) * c.scale;  // below the 12-pixel margin
        EXPECT_LE(qGray(prepared.image.pixel(prepared.image.width() / 2, firstBarMiddle)), 5)
            << c.name;
    }
}

TEST(ScreenTextPreparation, UsesDevicePixelsWhateverTheDisplayScale) {
    QImage picture = barsPicture({200, 60}, 12, 2, false);
    picture.setDevicePixelRatio(2.0);
    const PreparedScreenText prepared = prepareScreenText(picture);
    EXPECT_EQ(prepared.lineHeight, 12);
    EXPECT_EQ(prepared.image.width(), 200 * prepared.scale + 24);
    EXPECT_EQ(prepared.image.devicePixelRatio(), 1.0);
}

TEST(ScreenTextPreparation, EmptyPictureGivesNothing) {
    EXPECT_TRUE(prepareScreenText(QImage()).image.isNull());
}

}  // namespace
}  // namespace tessarin
