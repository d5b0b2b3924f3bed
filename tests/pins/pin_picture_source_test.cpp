// A picture for a pin from a file or the clipboard: what is refused, with which reason, before
// anything is decoded or waited for, and what comes through pixel for pixel.
#include "pins/pin_picture_source.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdint>
#include <string>

namespace tessarin {
namespace {

// Creates the application once, on first call, and keeps it to the end of the process; argc and
// argv are static because Qt requires them to stay valid for as long as the application exists.
QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "pin_picture_source_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* instance = new QGuiApplication(argc, argv);
    return *instance;
}

// Odd sides (7 x 5) with a one-pixel checkerboard, so any shift or resampling changes pixels; the
// largest ramp values, 6 x 30 = 180 and 4 x 40 = 160, stay within a byte.
QImage smallPicture() {
    QImage image(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(x * 30, 200, y * 40) : qRgb(9, 9, 9));
    return image;
}

// Bitwise CRC-32 as PNG chunks need it: start from all ones, invert at the end; 0u - (crc & 1u) is
// all ones when the low bit is set and zero otherwise, so the polynomial is XORed in without a
// branch.
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG chunk: a big-endian length counting the data only, then type and data, then the CRC over
// type and data; an IEND chunk with no data comes out as 12 bytes.
QByteArray chunk(const char* type, const QByteArray& data) {
    QByteArray body = QByteArray(type) + data;
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    out += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    return out + crc;
}

// A PNG of a few dozen bytes whose header says width x height: decoding it would ask for
// width x height x 4 bytes.
QByteArray pngHeaderOnly(quint32 width, quint32 height) {
    // IHDR holds 13 bytes: width, height, bit depth, colour type, then compression, filter and
    // interlace, which stay zero.
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(width, ihdr.data());
    qToBigEndian<quint32>(height, ihdr.data() + 4);
    ihdr[8] = 8;  // bit depth
    ihdr[9] = 2;  // RGB
    // The picture data starts (a reader stops at its chunk to report the size), then ends.
    const QByteArray idat("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9);
    // The PNG signature followed by the three chunks, so a reader accepts the header and learns
    // the size before any pixel is decoded.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) +
           chunk("IEND", {});
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// True only when the file opens and every byte is written; an empty array writes 0 of 0 bytes,
// which leaves a zero-length file.
bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// At 4 bytes a pixel, 16384 x 4096 is 268,435,456 bytes, exactly 256 MiB; 8193 x 8192 keeps each
// side under 16384 but passes the byte limit.
TEST(PinPictureSize, LimitsOfSidesAndBytes) {
    struct Case {
        QSize size;
        bool allowed;
    } cases[] = {
        {{1, 1}, true},
        {{16384, 4096}, true},  // exactly 256 MiB
        {{16384, 4097}, false},
        {{16385, 1}, false},
        {{1, 16385}, false},
        {{8193, 8192}, false},
        {{0, 10}, false},
        {{-1, 5}, false},
        {{100000, 100000}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pinPictureSizeAllowed(c.size), c.allowed)
            << c.size.width() << " x " << c.size.height();
    }
}

TEST(ReadPinPictureFile, RefusesWithAReasonAndReadsGoodFiles) {
    app();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    const QImage picture = smallPicture();
    ASSERT_TRUE(write(d + "/good.png", encoded(picture, "PNG")));
    ASSERT_TRUE(write(d + "/good.jpg", encoded(picture, "JPEG")));
    ASSERT_TRUE(write(d + "/png-named.jpg", encoded(picture, "PNG")));
    ASSERT_TRUE(write(d + "/text.png", "not a picture at all\n"));
    ASSERT_TRUE(write(d + "/empty.png", {}));
    ASSERT_TRUE(write(d + "/huge.png", pngHeaderOnly(100000, 100000)));
    ASSERT_TRUE(write(d + "/wide.png", pngHeaderOnly(20000, 10)));
    // The first 60 bytes keep the signature and IHDR, so the type and size pass and only the
    // decoding fails.
    ASSERT_TRUE(write(d + "/cut.png", encoded(picture, "PNG").left(60)));
    ASSERT_TRUE(write(d + "/picture.bmp", encoded(picture, "BMP")));
    ASSERT_TRUE(QDir(d).mkdir("folder.png"));
    // mkfifo returns 0 on success; the pipe must be refused by its file type before any open.
    ASSERT_EQ(mkfifo(QFile::encodeName(d + "/fifo.png").constData(), 0600), 0);
    ASSERT_TRUE(write(d + "/locked.png", encoded(picture, "PNG")));
    // With no permission bits the file is still found and regular, so the read itself is what
    // fails.
    QFile::setPermissions(d + "/locked.png", QFileDevice::Permissions());
    // Root opens the file despite its permissions; then locked.png is expected to load like
    // good.png.
    const bool asRoot = QFile(d + "/locked.png").open(QIODevice::ReadOnly);  // root reads all

    struct Case {
        QString path;
        const char* reason;  // the reason's text after the path; none for a picture
    } cases[] = {
        {d + "/missing.png", " が見つかりません"},
        {QString(), " が見つかりません"},
        {d + "/folder.png", " はフォルダーです"},
        // Opened, it would wait for a writer for ever.
        {d + "/fifo.png", " は通常のファイルではありません"},
        {"/dev/zero", " は通常のファイルではありません"},
        {d + "/text.png", " は PNG でも JPEG でもありません"},
        {d + "/empty.png", " は PNG でも JPEG でもありません"},
        {d + "/picture.bmp", " は PNG でも JPEG でもありません"},
        {d + "/huge.png", " の画像は大きすぎます（100000 x 100000 ピクセル）"},
        {d + "/wide.png", " の画像は大きすぎます（20000 x 10 ピクセル）"},
        {d + "/cut.png", " の画像を読み込めません"},
        {d + "/locked.png", asRoot ? nullptr : " を読み込めません"},
        {d + "/good.png", nullptr},
        {d + "/good.jpg", nullptr},
        {d + "/png-named.jpg", nullptr},  // the content decides, not the name
    };
    for (const Case& c : cases) {
        const std::string name = c.path.toStdString();
        const PinPicture result = readPinPictureFile(c.path);
        if (c.reason) {
            EXPECT_FALSE(result.hasPicture()) << name;
            // Each reason starts with the path in native separators; the empty path contributes
            // nothing before its text.
            EXPECT_EQ(result.reason(),
                      QDir::toNativeSeparators(c.path) + QString::fromUtf8(c.reason))
                << name << ": " << result.reason().toStdString();
        } else {
            ASSERT_TRUE(result.hasPicture()) << name << ": " << result.reason().toStdString();
            EXPECT_TRUE(result.reason().isEmpty()) << name;
            // JPEG is lossy, so in the loop only the size is compared; the exact pixels are
            // checked for the PNG below.
            EXPECT_EQ(result.picture().size(), picture.size()) << name;
        }
    }
    // Converted first because the decoded format may differ from Format_RGB32, and QImage equality
    // compares formats as well as pixels.
    EXPECT_TRUE(
        readPinPictureFile(d + "/good.png").picture().convertToFormat(QImage::Format_RGB32) ==
        picture);
}

TEST(PinPictureFromMimeData, PicturesAndReasons) {
    app();
    const QImage picture = smallPicture();
    const QString none = QStringLiteral("クリップボードに画像がありません");
    // Each QMimeData is allocated here and freed at the end of its own case.
    auto mime = [](const QString& type, const QByteArray& bytes) {
        auto* data = new QMimeData;
        data->setData(type, bytes);
        return data;
    };
    struct Case {
        const char* name;
        QMimeData* data;
        QString reason;  // empty for a picture
    } cases[] = {
        {"nothing", nullptr, none},
        {"empty", new QMimeData, none},
        {"text", mime("text/plain", "hello"), none},
        {"PNG", mime("image/png", encoded(picture, "PNG")), {}},
        {"JPEG", mime("image/jpeg", encoded(picture, "JPEG")), {}},
        {"BMP only: any picture format Qt reads", mime("image/bmp", encoded(picture, "BMP")), {}},
        {"PNG header of a huge picture", mime("image/png", pngHeaderOnly(100000, 100000)),
         QStringLiteral("クリップボード の画像は大きすぎます（100000 x 100000 ピクセル）")},
        {"text called PNG", mime("image/png", "garbage"),
         QStringLiteral("クリップボード は PNG でも JPEG でもありません")},
        {"decoded inside the program", nullptr, {}},
    };
    // The last case holds a QImage through setImageData rather than encoded bytes, which needs a
    // statement of its own after the array.
    cases[8].data = new QMimeData;
    cases[8].data->setImageData(picture);
    for (const Case& c : cases) {
        const PinPicture result = pinPictureFromMimeData(c.data);
        if (!c.reason.isEmpty()) {
            EXPECT_FALSE(result.hasPicture()) << c.name;
            EXPECT_EQ(result.reason().toStdString(), c.reason.toStdString())
                << c.name << ": " << result.reason().toStdString();
        } else {
            ASSERT_TRUE(result.hasPicture()) << c.name << ": " << result.reason().toStdString();
            EXPECT_EQ(result.picture().size(), picture.size()) << c.name;
        }
        // Deleting the null data of the first case does nothing.
        delete c.data;
    }
}

}  // namespace
}  // namespace tessarin
