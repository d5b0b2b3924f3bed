// What each kind of mark paints into the exported picture, in picture pixels (the export does
// not depend on the display scale: the layer test covers the scale's part, the mapping of the
// pointer to picture pixels). A redaction leaves nothing of what it covers; a pixelated area is
// uniform cells of the averages; an export without marks is the plain crop, byte for byte, and
// marks are cut at the crop's edge.
#include "markup/mark_painter.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace tessarin {
namespace {

// A single QGuiApplication, created on first call and never destroyed, which fonts and painting
// need. argc and argv are static because Qt keeps references to them.
QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "mark_painter_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* a = new QGuiApplication(argc, argv);
    return *a;
}

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kBlue = 0xFF1E88E5;

// White, with a black bar (text to highlight) at x 60 to 63.
QImage testPicture() {
    // A 120x80 white picture with a black bar four pixels wide at x 60 to 63, which the
    // highlighter must leave black.
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(kWhite);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 60; x < 64; ++x) picture.setPixel(x, y, kBlack);
    return picture;
}

// Every mark gets the opaque blue colour. Width, text and step have defaults for the kinds that
// ignore them.
Mark makeMark(MarkKind kind, QPolygonF points, double width = 4, QString text = {}, int step = 0) {
    Mark m;
    m.kind = kind;
    m.points = std::move(points);
    m.color = QColor::fromRgba(kBlue);
    m.width = width;
    m.text = std::move(text);
    m.step = step;
    return m;
}

// Every pixel outside `area` is as in `before`.
void expectUntouchedOutside(const QImage& before, const QImage& after, const QRect& area,
                            const char* name) {
    // Counts every changed pixel outside the area, so a stray stroke shows as a single count
    // rather than one failure per pixel.
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (!area.contains(x, y) && before.pixel(x, y) != after.pixel(x, y)) ++changed;
    EXPECT_EQ(changed, 0) << name << ": pixels changed outside the mark's bounds";
}

TEST(MarkPainter, EachKindPaintsItsPixels) {
    app();
    const QImage picture = testPicture();
    // The step mark's centre, reused by its colored, untouched and extra checks.
    const QPoint stepCentre(30, 40);
    struct Case {
        const char* name;
        Mark mark;
        std::vector<QPoint> colored;    // exactly the mark's colour
        std::vector<QPoint> untouched;  // as in the picture
        // Optional extra checks run on the rendered output after the shared ones.
        std::function<void(const QImage&)> more;
    } cases[] = {
        {"line",
         makeMark(MarkKind::Line, {{10, 20}, {50, 20}}),
         {{30, 18}, {30, 21}, {11, 20}},
         {{30, 23}, {30, 16}, {54, 20}}},
        {"arrow: shaft and a head wider than the shaft",
         makeMark(MarkKind::Arrow, {{10, 40}, {50, 40}}),
         {{20, 38}, {20, 41}, {44, 40}, {38, 44}, {38, 35}},
         {{20, 44}, {53, 40}, {8, 40}}},
        {"rectangle: the outline only",
         makeMark(MarkKind::Rectangle, {{20, 10}, {50, 50}}),
         {{35, 9}, {35, 10}, {19, 30}, {50, 30}, {20, 50}},
         {{35, 30}, {35, 13}, {23, 30}, {54, 30}}},
        {"filled rectangle",
         makeMark(MarkKind::FilledRectangle, {{50, 50}, {20, 10}}),
         {{35, 30}, {20, 10}, {49, 49}},
         {{50, 30}, {19, 30}, {35, 50}}},
        {"ellipse: the outline only",
         makeMark(MarkKind::Ellipse, {{20, 10}, {50, 50}}),
         {{35, 10}, {20, 30}, {49, 30}},
         {{35, 30}, {21, 12}}},
        {"pen along its path",
         makeMark(MarkKind::Pen, {{10, 60}, {30, 60}, {30, 75}}),
         {{20, 60}, {30, 68}, {10, 60}},
         {{20, 64}, {35, 70}}},
        {"highlighter: tinted white, the black text stays black",
         makeMark(MarkKind::Highlighter, {{40, 20}, {90, 20}}),
         {},
         {{50, 30}, {100, 20}},
         [](const QImage& out) {
             // The tint is sampled where the picture is white, so it shows the highlighter colour
             // alone.
             const QRgb tint = out.pixel(50, 20);
             EXPECT_NE(tint, kWhite) << "highlighter";
             // The mark colour's blue channel is above its red one, and the tint must keep that
             // order.
             EXPECT_GT(qBlue(tint), qRed(tint)) << "highlighter keeps the colour's hue";
             EXPECT_EQ(out.pixel(50, 14), tint) << "highlighter is wide and even";
             // Multiplying black by any colour gives black, so text under the highlighter stays
             // readable.
             EXPECT_EQ(out.pixel(61, 20), kBlack) << "highlighter over text";
         }},
        {"text in the mark's colour inside its box",
         makeMark(MarkKind::Text, {{10, 10}}, 24, QStringLiteral("Ab")),
         {},
         {},
         [&picture](const QImage& out) {
             // The box that textRect reports for the same mark; ink is counted inside it.
             const QRect box =
                 textRect(makeMark(MarkKind::Text, {{10, 10}}, 24, QStringLiteral("Ab")))
                     .toAlignedRect();
             int ink = 0;
             for (int y = box.top(); y <= box.bottom(); ++y)
                 for (int x = box.left(); x <= box.right(); ++x) ink += out.pixel(x, y) == kBlue;
             EXPECT_GT(ink, 20) << "text";
             // One pixel of margin around the rounded box allows for antialiased edges.
             expectUntouchedOutside(picture, out, box.adjusted(-1, -1, 1, 1), "text");
         }},
        {"numbered step: a filled circle with its number in white",
         makeMark(MarkKind::Step, {QPointF(stepCentre)}, 24, {}, 3),
         {stepCentre - QPoint(0, 16), stepCentre + QPoint(16, 0)},
         {stepCentre + QPoint(24, 0)},
         [stepCentre](const QImage& out) {
             // Counts white pixels in the 13x17 area around the centre, where the number is drawn
             // over the filled circle.
             int white = 0;
             for (int y = -8; y <= 8; ++y)
                 for (int x = -6; x <= 6; ++x)
                     white += out.pixel(stepCentre + QPoint(x, y)) == kWhite;
             EXPECT_GT(white, 10) << "step: the number";
         }},
        {"redaction: whole pixels, opaque, whatever the colour's alpha",
         [] {
             // Fractional corners check that a redaction covers whole pixels.
             Mark m = makeMark(MarkKind::Redaction, {{10.4, 10.6}, {50.2, 30.5}});
             // Alpha 100 out of 255, yet every covered pixel must come out fully opaque black.
             m.color = QColor(0, 0, 0, 100);
             return m;
         }(),
         {},
         {{9, 20}, {51, 20}, {20, 9}, {20, 31}},
         [](const QImage& out) {
             // Covered pixels are 10 to 50 by 10 to 30, the floor of each corner: 10.4 and 10.6
             // give 10, 50.2 gives 50, 30.5 gives 30.
             for (int y = 10; y <= 30; ++y)
                 for (int x = 10; x <= 50; ++x)
                     ASSERT_EQ(out.pixel(x, y), kBlack) << "redaction at " << x << "," << y;
         }},
    };
    for (const Case& c : cases) {
        // Each mark is rendered alone over the whole picture, so output coordinates equal picture
        // coordinates.
        const QImage out = renderMarkedCrop(picture, picture.rect(), {c.mark});
        ASSERT_EQ(out.size(), picture.size()) << c.name;
        for (const QPoint& p : c.colored)
            EXPECT_EQ(out.pixel(p), c.mark.color.rgba())
                << c.name << " at " << p.x() << "," << p.y();
        for (const QPoint& p : c.untouched)
            EXPECT_EQ(out.pixel(p), picture.pixel(p)) << c.name << " at " << p.x() << "," << p.y();
        // The bounds that markBounds reports, aligned to whole pixels, must hold every changed
        // pixel.
        expectUntouchedOutside(picture, out, markBounds(c.mark).toAlignedRect(), c.name);
        if (c.more) c.more(out);
    }
}

// The export multiplies the highlighter itself; the screen goes through Qt's multiply blend.
// Both show the same pixels, to the rounding.
TEST(MarkPainter, HighlighterExportMatchesTheScreensBlend) {
    app();
    QImage picture(160, 90, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(255 - x, 128 + y, (x * y) % 256));
    for (const QColor color : {QColor(0xFD, 0xD8, 0x35), QColor(0xE5, 0x39, 0x35)}) {
        Mark m = makeMark(MarkKind::Highlighter, {{10, 20}, {60, 50}, {140, 25}}, 3);
        m.color = color;
        // The export of a crop whose origin is at 5,5.
        const QImage exported = renderMarkedCrop(picture, QRect(5, 5, 150, 80), {m});
        QImage blended = picture.copy();
        {
            QPainter p(&blended);
            // The screen path paints the mark onto a copy of the whole picture; the same crop is
            // then cut from it.
            paintMark(p, m, picture);
        }
        blended = blended.copy(QRect(5, 5, 150, 80));
        // most tracks the largest channel difference; changed counts the pixels the export
        // altered.
        int most = 0, changed = 0;
        for (int y = 0; y < exported.height(); ++y)
            for (int x = 0; x < exported.width(); ++x) {
                const QRgb a = exported.pixel(x, y), b = blended.pixel(x, y);
                most = std::max({most, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                 std::abs(qBlue(a) - qBlue(b))});
                // The export's x,y corresponds to the picture's x+5, y+5.
                changed += a != picture.pixel(x + 5, y + 5);
            }
        EXPECT_LE(most, 2) << color.name().toStdString();
        // More than 1000 changed pixels shows the stroke really covered an area.
        EXPECT_GT(changed, 1000) << color.name().toStdString();
    }
}

// The export applies most marks itself, a band of rows at a time (strokes blended from a
// coverage painted once and kept, redactions filled, pixelated areas copied) and paints the rest
// band by band: the pixels are exactly those the painter gives when it paints every mark in
// order, for opaque and translucent colours, thin and wide strokes, marks over marks and marks
// cut by the crop, whether the coverages were made by the export or prepared beforehand.
TEST(MarkPainter, ExportIsThePaintersPixels) {
    app();
    // One opaque format and one premultiplied format; the export must keep whichever it is given.
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage picture(200, 140, format);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 5) % 256, (x * y) % 256));
        std::vector<Mark> marks;
        // Opaque blue, half-alpha red, low-alpha green and opaque white.
        const QColor colors[] = {QColor(0x1E, 0x88, 0xE5), QColor(229, 57, 53, 128),
                                 QColor(20, 200, 90, 37), QColor(255, 255, 255)};
        const MarkKind kinds[] = {MarkKind::Line, MarkKind::Rectangle, MarkKind::Ellipse,
                                  MarkKind::Pen};
        const double widths[] = {1, 1.5, 3, 7.3};
        // Sixteen strokes. The kind cycles with each mark and the width every four. The colour
        // index (i + i/4) % 4 shifts each group, so each width meets different colours.
        for (int i = 0; i < 16; ++i) {
            QPolygonF points{{3.3 + i * 11, 6.7 + i * 7}, {150.5 - i * 3, 120.25 - i * 2}};
            // Pen marks get a middle point, which makes the path bend.
            if (kinds[i % 4] == MarkKind::Pen) points.insert(1, QPointF(40 + i * 9, 130.6));
            Mark m = makeMark(kinds[i % 4], points, widths[i / 4]);
            m.color = colors[(i + i / 4) % 4];
            marks.push_back(m);
        }
        // The kinds painted as they are, and the redaction and pixelated area, between them.
        const Mark others[] = {
            makeMark(MarkKind::Arrow, {{12.5, 130.2}, {170.7, 20.4}}, 5),
            makeMark(MarkKind::FilledRectangle, {{30.5, 40.3}, {90.2, 100.8}}),
            makeMark(MarkKind::Redaction, {{60.4, 10.2}, {120.6, 70.9}}),
            makeMark(MarkKind::Pixelate, {{100.2, 50.1}, {199.5, 139.5}}, 4),
            makeMark(MarkKind::Text, {{40.3, 60.6}}, 18, QStringLiteral("注意 Note")),
            makeMark(MarkKind::Step, {{150.5, 30.5}}, 20, {}, 7),
        };
        // Insertions shift the list, so the six others land at indices 1, 4, 7, 10, 13 and 16,
        // each followed by two strokes. This puts them over and under strokes.
        for (int i = 0; i < 6; ++i) {
            marks.insert(marks.begin() + 3 * i + 1, others[i]);
            marks[std::size_t(3 * i + 1)].color = colors[i % 4];
        }
        // A 170x110 crop at 20,15.
        const QRect crop(20, 15, 170, 110);  // the marks cut at every edge
        // Painted on the crop as the painter paints an export: the crop's pixels at the origin.
        QImage painted = picture.copy(crop);
        {
            QPainter p(&painted);
            // Translating by the crop's negative origin maps picture coordinates onto the crop
            // image.
            p.translate(-crop.topLeft());
            // The painter gets the whole picture as its source, and the marks are painted in list
            // order.
            for (const Mark& m : marks) paintMark(p, m, picture);
        }
        for (const bool prepared : {false, true}) {
            // Clears any coverages kept from earlier runs, so the unprepared pass builds its own.
            forgetPreparedMarks();
            if (prepared) {
                for (const Mark& m : marks) prepareMarkForExport(m);
            }
            // The second run uses whatever the first run kept.
            for (int twice = 0; twice < 2; ++twice) {
                const QImage out = renderMarkedCrop(picture, crop, marks);
                ASSERT_EQ(out.format(), painted.format());
                int differ = 0;
                for (int y = 0; y < out.height(); ++y)
                    for (int x = 0; x < out.width(); ++x)
                        differ += out.pixel(x, y) != painted.pixel(x, y);
                EXPECT_EQ(differ, 0) << "format " << int(format) << (prepared ? " prepared" : "")
                                     << (twice ? " kept" : " first");
            }
        }
    }
}

// Black text in IPA Gothic on white, as a screen would show it, with antialiased edges.
QImage textPicture() {
    // Loads the font from a fixed system path. If loading fails, the family is requested by name
    // instead.
    const int id = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"));
    QImage picture(320, 60, QImage::Format_RGB32);
    picture.fill(kWhite);
    QPainter p(&picture);
    QFont font(id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0)
                       : QStringLiteral("IPAGothic"));
    font.setPixelSize(18);
    p.setFont(font);
    p.setPen(Qt::black);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A fractional origin gives antialiased glyph edges, that is, grey pixels as well as black.
    p.drawText(QPointF(12.3, 36.6), QStringLiteral("機密 Secret-1234 パスワード"));
    return picture;
}

TEST(MarkPainter, RedactionLeavesOnlyTheBoxColour) {
    app();
    const QImage picture = textPicture();
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) ink += picture.pixel(x, y) != kWhite;
    // Without drawn text the redaction check would have nothing to hide.
    ASSERT_GT(ink, 500) << "the text was drawn";
    const QRect crop(5, 5, 300, 50);
    // A white box matches the background, so it shows only that the text's pixels are gone.
    for (const QRgb box : {kBlack, kWhite, 0xFFE53935u}) {
        Mark m = makeMark(MarkKind::Redaction, {{10.5, 14.25}, {290.75, 44.5}});
        m.color = QColor::fromRgba(box);
        const QImage out = renderMarkedCrop(picture, crop, {m});
        // The floor of each corner: 10.5, 14.25 gives 10,14, and 290.75, 44.5 gives 290,44.
        const QRect covered = coveredPixels(m);
        EXPECT_EQ(covered, QRect(QPoint(10, 14), QPoint(290, 44)));
        int other = 0;
        for (int y = covered.top(); y <= covered.bottom(); ++y)
            for (int x = covered.left(); x <= covered.right(); ++x)
                other += out.pixel(x - crop.x(), y - crop.y()) != box;
        EXPECT_EQ(other, 0) << "pixels under the box differ from " << std::hex << box;
        // Nothing beside the box changes.
        for (int y = crop.top(); y <= crop.bottom(); ++y) {
            for (int x = crop.left(); x <= crop.right(); ++x) {
                if (!covered.contains(x, y)) {
                    ASSERT_EQ(out.pixel(x - crop.x(), y - crop.y()), picture.pixel(x, y));
                }
            }
        }
    }
}

TEST(MarkPainter, PixelateCellsAreUniformAverages) {
    app();
    const QImage picture = textPicture();
    for (const double width : {1.0, 4.0, 7.0}) {
        // Three widths; each must give a cell no smaller than kMinimumPixelateCell.
        const Mark m = makeMark(MarkKind::Pixelate, {{8.6, 12.2}, {300.1, 48.9}}, width);
        const int cell = pixelateCellSize(m);
        EXPECT_GE(cell, kMinimumPixelateCell);
        const QRect area = coveredPixels(m);
        const QImage out = renderMarkedCrop(picture, picture.rect(), {m});
        int cells = 0, uneven = 0;
        // Walks the grid from the covered area's top-left corner. Cells at the right and bottom
        // edges are cut to the area.
        for (int cy = area.top(); cy <= area.bottom(); cy += cell) {
            for (int cx = area.left(); cx <= area.right(); cx += cell) {
                const QRect c = QRect(cx, cy, cell, cell).intersected(area);
                long sum[3] = {0, 0, 0};
                for (int y = c.top(); y <= c.bottom(); ++y)
                    for (int x = c.left(); x <= c.right(); ++x) {
                        const QRgb px = picture.pixel(x, y);
                        sum[0] += qRed(px);
                        sum[1] += qGreen(px);
                        sum[2] += qBlue(px);
                    }
                const long n = long(c.width()) * c.height();
                // Round-to-nearest mean, by adding n/2 before dividing. For example, a sum of 7
                // over n 2 gives (7+1)/2 = 4.
                const QRgb mean = qRgb(int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n),
                                       int((sum[2] + n / 2) / n));
                for (int y = c.top(); y <= c.bottom(); ++y)
                    for (int x = c.left(); x <= c.right(); ++x) uneven += out.pixel(x, y) != mean;
                ++cells;
            }
        }
        EXPECT_EQ(uneven, 0) << "width " << width << ", cell " << cell;
        // More than ten cells, so the check covers a real grid.
        EXPECT_GT(cells, 10);
    }
}

TEST(MarkPainter, ExportWithoutMarksIsThePlainCropAndMarksAreCutAtTheCrop) {
    app();
    // With and without an alpha channel; the output must keep the given format.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        QImage picture = textPicture().convertToFormat(format);
        const QImage original = picture.copy();
        const QRect crop(40, 10, 100, 30);
        const QImage plain = renderMarkedCrop(picture, crop, {});
        const QImage expected = picture.copy(crop);
        EXPECT_EQ(plain.format(), format);
        ASSERT_EQ(plain.sizeInBytes(), expected.sizeInBytes());
        // Compares the raw bytes of both images over their whole size.
        EXPECT_EQ(0, std::memcmp(plain.constBits(), expected.constBits(), plain.sizeInBytes()));

        // A filled box from outside the crop's left edge into it, and a line crossing it.
        const Mark box = makeMark(MarkKind::FilledRectangle, {{20, 15}, {60, 25}});
        const Mark line = makeMark(MarkKind::Line, {{0, 30}, {300, 30}});
        const QImage marked = renderMarkedCrop(picture, crop, {box, line});
        EXPECT_EQ(marked.size(), crop.size());
        // The box spans picture x 20 to 60 and the crop starts at 40. It covers crop x 0 to 19,
        // and crop x 20 keeps the picture's own pixel.
        EXPECT_EQ(marked.pixel(0, 5), kBlue) << "the box reaches the crop's left edge";
        EXPECT_EQ(marked.pixel(19, 5), kBlue);
        EXPECT_EQ(marked.pixel(20, 5), expected.pixel(20, 5)) << "the box ends at x 60";
        // The line at picture y 30 is crop row 20.
        EXPECT_EQ(marked.pixel(0, 20), kBlue) << "the line crosses the whole crop";
        EXPECT_EQ(marked.pixel(99, 20), kBlue);
        // A crop reaching past the picture is cut to it.
        EXPECT_EQ(renderMarkedCrop(picture, QRect(300, 50, 100, 100), {box}).size(), QSize(20, 10));
        // The crop before reaches past the 320x60 picture and keeps 300 to 319 by 50 to 59, which
        // is 20x10. Rendering never writes into the source picture.
        EXPECT_TRUE(picture == original) << "the frozen picture is never changed";
    }
}

}  // namespace
}  // namespace tessarin
