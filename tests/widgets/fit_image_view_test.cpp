// The picture view at a display scale of 2: a picture with one pixel per device pixel comes out
// 1:1, others are fitted; a picture that covers the view hides what is behind it, a hidden one
// shows it; the window buffer can be readied while the window is hidden.
#include "widgets/fit_image_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QPixmap>

#include "test_application.h"

namespace tessarin {
namespace {

// A display scale of 2, on any platform.
QApplication& app() {
    return test::testApplication("2");
}

// Every pixel differs from its neighbours, so an off-by-one or a blend shows.
QImage pattern(int w, int h, QImage::Format format = QImage::Format_RGB32) {
    QImage image(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           qRgb((x * 7 + y * 3) & 0xFF, (x ^ y) & 0xFF, (x / 3 + y * 5) & 0xFF));
    return image;
}

// The view as it is painted, in device pixels.
QImage rendered(FitImageView& view) {
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(FitImageView, DrawsDevicePixelPicturesOneToOneAndFitsOthers) {
    app();
    QWidget window;
    window.setStyleSheet(QStringLiteral("background: #123456;"));
    FitImageView view(&window);
    view.resize(40, 30);  // 80 x 60 device pixels
    ASSERT_EQ(view.devicePixelRatioF(), 2.0);

    const QImage exact = pattern(80, 60);
    view.setPicture(exact);
    EXPECT_EQ(rendered(view), exact);

    // Twice as large: every other pixel of every other row, nearest-neighbour.
    const QImage large = pattern(160, 120);
    view.setPicture(large);
    const QImage halved = rendered(view);
    ASSERT_EQ(halved.size(), QSize(80, 60));
    for (const QPoint p : {QPoint(0, 0), QPoint(17, 9), QPoint(79, 59)})
        EXPECT_EQ(halved.pixel(p), large.pixel(p * 2)) << p.x() << "," << p.y();

    // Half as tall: centred, the rows above and below are left to what is behind.
    const QImage wide = pattern(80, 30);
    view.setPicture(wide);
    const QImage boxed = rendered(view);
    EXPECT_EQ(boxed.pixel(5, 15), wide.pixel(5, 0));
    EXPECT_EQ(boxed.pixel(79, 44), wide.pixel(79, 29));
    EXPECT_NE(boxed.pixel(5, 14), wide.pixel(5, 0));
    EXPECT_EQ(view.pictureRect(), QRectF(0, 7.5, 40, 15));
    // The same for a view of another size, before it has that size (full screen pending).
    EXPECT_EQ(view.pictureRectFor(QSize(100, 100)), QRectF(0, 31.25, 100, 37.5));
    EXPECT_EQ(view.pictureRectFor(QSize(40, 30)), view.pictureRect());
}

TEST(FitImageView, OpaqueOnlyWhileAnOpaquePictureCoversTheView) {
    app();
    FitImageView view;
    view.resize(40, 30);
    view.show();  // a hidden widget hears of its resizes only when it shows
    const auto opaque = [&] { return view.testAttribute(Qt::WA_OpaquePaintEvent); };
    EXPECT_FALSE(opaque()) << "no picture";
    view.setPicture(pattern(80, 60));
    EXPECT_TRUE(opaque());
    view.resize(40, 40);  // now letterboxed
    EXPECT_FALSE(opaque());
    view.resize(20, 15);  // covered again, scaled
    EXPECT_TRUE(opaque());
    view.setPicture(pattern(80, 60, QImage::Format_ARGB32));
    EXPECT_FALSE(opaque()) << "a picture with alpha shows what is behind";
    view.setPicture(pattern(80, 40));
    EXPECT_FALSE(opaque());
    view.setPicture(QImage());
    EXPECT_FALSE(opaque());
}

TEST(FitImageView, AHiddenPictureLeavesWhatIsBehindAndKeepsItsPixels) {
    app();
    QWidget window;
    window.setStyleSheet(QStringLiteral("background: #123456;"));
    FitImageView view(&window);
    view.resize(40, 30);
    view.show();
    const QImage empty = rendered(view);
    const QImage picture = pattern(80, 60);

    struct Case {
        const char* name;
        bool solid;
    } cases[] = {{"picture", false}, {"grey fill", true}};
    for (const Case& c : cases) {
        view.setPicture(picture);
        if (c.solid) view.fillPicture(0xFF404040);
        view.setPictureShown(false);
        EXPECT_EQ(rendered(view), empty) << c.name;
        EXPECT_FALSE(view.testAttribute(Qt::WA_OpaquePaintEvent)) << c.name;
        EXPECT_EQ(view.pictureSize(), QSize(80, 60)) << c.name;
        view.setPictureShown(true);
        EXPECT_NE(rendered(view), empty) << c.name;
    }
    EXPECT_EQ(view.picture(), QImage()) << "the fill keeps no frame of pixels";
    view.setPicture(picture);
    EXPECT_EQ(rendered(view), picture);
}

TEST(FitImageView, ReadiesTheHiddenWindowsBufferOnly) {
    app();
    QWidget window;
    FitImageView* view = new FitImageView(&window);
    window.resize(60, 40);
    window.show();
    ASSERT_NE(window.backingStore(), nullptr);
    QApplication::processEvents();

    window.hide();
    window.resize(300, 200);
    view->prepareWindowBuffer();
    EXPECT_EQ(window.backingStore()->size(), QSize(300, 200));
    // The size it is about to show at (full screen), while it keeps its own.
    view->prepareWindowBuffer(QSize(640, 480));
    EXPECT_EQ(window.backingStore()->size(), QSize(640, 480));
    EXPECT_EQ(window.size(), QSize(300, 200));

    window.show();
    QApplication::processEvents();
    window.resize(320, 240);  // visible: the window's own painting sizes its buffer
    view->prepareWindowBuffer();
    EXPECT_NE(window.backingStore()->size(), QSize(320, 240));
}

}  // namespace
}  // namespace tessarin
