/*
 * Checks that an image put on the system clipboard can be pasted both by another X client and by
 * Qt code. The first test hands a ClipboardImage to the clipboard in each encoding mode and reads
 * it back through xclip, which only works while this process runs its event loop to answer the
 * selection requests. The second goes through copyImageToClipboard and reads the QMimeData
 * directly. The third checks the error raised for a null image.
 */
#include "export/clipboard_image.h"
#include "export/image_export.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace tessarin {
namespace {

QImage testPicture(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    std::mt19937 rng(5);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Columns 0 to 7 of every 16 are opaque red, and the rest take a full 32-bit random value,
        // alpha included; the fixed seed makes every run draw the same picture.
        for (int x = 0; x < width; ++x) line[x] = x % 16 < 8 ? qRgb(200, 10, 10) : rng();
    }
    return image;
}

// Reads one clipboard target with xclip, another X client, while this event loop serves it.
QByteArray xclipRead(const QString& target) {
    QProcess xclip;
    QEventLoop loop;
    QObject::connect(&xclip, &QProcess::finished, &loop, &QEventLoop::quit);
    // The loop ends when xclip exits or after 30 seconds, whichever comes first, so a paste that
    // never completes fails the test instead of hanging it.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    xclip.start("xclip", {"-selection", "clipboard", "-t", target, "-o"});
    // A placeholder text in place of image bytes makes the comparisons that follow fail with a
    // readable message.
    if (!xclip.waitForStarted()) return "(xclip did not start)";
    // Running the event loop, rather than blocking in waitForFinished, lets this process answer
    // xclip's clipboard request while it waits.
    loop.exec();
    return xclip.readAllStandardOutput();
}

TEST(CopyImageToClipboard, OtherProgramsPasteTheExactPictureRepeatedly) {
    const QImage image = testPicture(333, 201);  // alpha varies, odd width
    for (const auto encoding :
         {ClipboardImage::Encoding::InBackground, ClipboardImage::Encoding::OnFirstRequest}) {
        SCOPED_TRACE(encoding == ClipboardImage::Encoding::InBackground ? "background" : "lazy");
        // The clipboard takes ownership of the mime data, which replaces the previous iteration's
        // object.
        QGuiApplication::clipboard()->setMimeData(new ClipboardImage(image, encoding));

        const QByteArray targets = xclipRead("TARGETS");
        EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
        const QByteArray first = xclipRead("image/png");
        const QByteArray second = xclipRead("image/png");
        // Converting to ARGB32 keeps the comparison independent of the format the PNG decoder
        // chooses.
        EXPECT_EQ(QImage::fromData(first, "PNG").convertToFormat(QImage::Format_ARGB32), image);
        // The second paste must give the same bytes as the first, in both the background and the
        // on-first-request mode.
        EXPECT_EQ(second, first);
    }
}

TEST(CopyImageToClipboard, QtProgramsGetTheImageAndPngIsEncodedOnce) {
    const QImage image = testPicture(64, 48);
    copyImageToClipboard(image);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()), image);
    EXPECT_TRUE(data->formats().contains("application/x-qt-image"));
    // Every request is served from the same bytes, not from a new encoding.
    const QByteArray a = data->data("image/png");
    const QByteArray b = data->data("image/png");
    // Equal data pointers show that both calls handed out one shared buffer.
    EXPECT_EQ(a.constData(), b.constData());
    EXPECT_EQ(QImage::fromData(a, "PNG").convertToFormat(QImage::Format_ARGB32), image);
}

TEST(CopyImageToClipboard, NullPictureIsAnError) {
    EXPECT_THROW(
        {
            try {
                copyImageToClipboard(QImage());
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "コピーする画像がありません");
                throw;
            }
        },
        std::runtime_error);
}

}  // namespace
}  // namespace tessarin

int main(int argc, char** argv) {
    // The clipboard needs a QGuiApplication to exist before any test runs.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
