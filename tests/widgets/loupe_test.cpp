// The loupe at the display scale the test runs at (QT_SCALE_FACTOR 1, 1.5 and 2 in three runs):
// each cell is the enlarged picture pixel in whole device pixels, the centre cell is the pixel
// asked for, cells beyond the picture are marked, and the label names that pixel and colour.
#include "widgets/loupe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <cmath>
#include <string>

#include "main_window/framing_rules.h"
#include "test_application.h"

namespace tessarin {
namespace {

QImage knownPicture() {
    QImage img(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 4 + 1, y * 5 + 2, ((x ^ y) * 7) & 255));
    return img;
}

TEST(Loupe, CellsAreThePicturePixelsInWholeDevicePixels) {
    test::testApplication();
    QWidget window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const double ratio = window.devicePixelRatioF();
    RecordProperty("devicePixelRatio", std::to_string(ratio));
    const QImage picture = knownPicture();
    Loupe loupe(&window);

    struct Case {
        const char* name;
        QPoint pixel;
        int placeX, placeY;  // where the owner would like it, in view units
    } cases[] = {
        {"inside", {20, 17}, 101, 37},
        {"top-left corner: cells beyond it are marked", {0, 0}, 13, 150},
        {"bottom-right corner", {63, 47}, 211, 3},
    };
    const int cell = loupe.cellPixels();
    EXPECT_EQ(cell, loupeCellPixels(ratio));
    EXPECT_EQ(cell, int(std::lround(8 * ratio)));
    const int half = Loupe::kCells / 2;
    for (const Case& c : cases) {
        const std::string name = c.name + std::string(" at ") + std::to_string(ratio);
        loupe.setPixel(picture, c.pixel);
        // Placed as the main window places it: on a whole device pixel.
        loupe.move(deviceAlignedUnits(c.placeX, ratio), deviceAlignedUnits(c.placeY, ratio));
        loupe.show();
        EXPECT_EQ(loupe.coordinatesText(),
                  QStringLiteral("%1, %2").arg(c.pixel.x()).arg(c.pixel.y()))
            << name;
        EXPECT_EQ(loupe.colourText(),
                  QStringLiteral("#%1")
                      .arg(picture.pixel(c.pixel) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                      .toUpper())
            << name;

        // The window as it is painted, in device pixels.
        const QImage shot = window.grab().toImage();
        ASSERT_NEAR(shot.width(), 400 * ratio, 1) << name;
        const QPointF corner = QPointF(loupe.pos()) * ratio;
        ASSERT_LT(std::abs(corner.x() - std::round(corner.x())), 1e-6) << name;
        const int ox = int(std::round(corner.x())) + Loupe::kGridOffset;
        const int oy = int(std::round(corner.y())) + Loupe::kGridOffset;
        int wrong = 0, outsideCells = 0;
        for (int row = 0; row < Loupe::kCells; ++row) {
            for (int col = 0; col < Loupe::kCells; ++col) {
                const QPoint source = c.pixel + QPoint(col - half, row - half);
                const bool centre = row == half && col == half;
                // The first row and column of a cell are the grid; the centre cell's edge is
                // the crosshair's box.
                const int from = centre ? 2 : 1, to = centre ? cell - 2 : cell - 1;
                const QRgb want = picture.valid(source) ? picture.pixel(source) : 0;
                outsideCells += !picture.valid(source);
                for (int y = from; y <= to; ++y) {
                    for (int x = from; x <= to; ++x) {
                        const QRgb got =
                            shot.pixel(ox + col * cell + x, oy + row * cell + y) | 0xFF000000u;
                        if (picture.valid(source))
                            wrong += got != (want | 0xFF000000u);
                        else  // marked: none of the picture's colours, a dark hatch
                            wrong += qGray(got) > 0x40;
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0) << name;
        if (c.pixel == QPoint(0, 0)) {
            EXPECT_EQ(outsideCells, 15 * 15 - 8 * 8) << name;
        }
    }
}

}  // namespace
}  // namespace tessarin
