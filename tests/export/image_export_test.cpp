/*
 * Tests saveImageFile against real files in temporary directories. Pixels written as PNG are
 * decoded back by Qt and, when it is installed, by ImageMagick's convert, and the colour type byte
 * is read straight from the file. Other tests check that the file suffix picks the encoder, that
 * every failure gives its message, and that a failed save leaves any old file as it was with no
 * stray file beside it. The last test mounts a 64 KiB tmpfs to make a write run out of space, and
 * is skipped where mounting is not allowed.
 */
#include "export/image_export.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

namespace tessarin {
namespace {

// A picture with flat areas and noise; with `translucent` some pixels are partly transparent.
QImage testPicture(int width, int height, bool translucent) {
    QImage image(width, height, QImage::Format_ARGB32);
    // Seeding from the size gives each picture size its own noise, the same on every run.
    std::mt19937 rng(width * 31 + height);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb noise = rng();
            // Blocks 9 pixels wide and 4 high alternate between a flat opaque colour and opaque
            // noise.
            line[x] = (x / 9 + y / 4) % 2 ? qRgb(30, 60, 90) : (noise | 0xFF000000u);
            if (translucent && (x + y) % 5 == 0)
                line[x] = (line[x] & 0xFFFFFFu) | (noise & 0xFF000000u);
        }
    }
    return image;
}

std::string messageOf(const std::function<void()>& f) {
    try {
        // Only std::runtime_error is caught, so any other exception still reaches the test
        // framework.
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    // Returning a text when nothing was thrown lets EXPECT_EQ show the difference as readable
    // strings.
    return "(no error)";
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // The placeholder on failure can never equal the contents a test expects.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // True only when the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// ImageMagick's decoding of the file as tight R,G,B,A rows; nullopt without ImageMagick.
std::optional<QByteArray> imageMagickRgba(const QString& path) {
    // With no convert on the PATH the ImageMagick check is skipped, not failed.
    if (QStandardPaths::findExecutable("convert").isEmpty()) return std::nullopt;
    QProcess convert;
    // Asks convert for raw 8-bit R,G,B,A samples on standard output.
    convert.start("convert", {path, "-depth", "8", "rgba:-"});
    // A timeout or nonzero exit returns a placeholder, so the comparison fails instead of being
    // skipped.
    if (!convert.waitForFinished(60000) || convert.exitCode() != 0) return QByteArray("(failed)");
    return convert.readAllStandardOutput();
}

QByteArray tightRgba(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QByteArray bytes;
    for (int y = 0; y < rgba.height(); ++y) {
        // Only width × 4 bytes of each row are copied, so the layout matches ImageMagick's raw
        // output whatever Qt's bytesPerLine is.
        bytes.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
    }
    return bytes;
}

TEST(SaveImageFile, PngDecodesToTheSourcePixels) {
    struct Case {
        const char* name;
        QImage image;
        char colourType;  // 2 RGB, 6 RGBA
    };
    QImage rgb32 = testPicture(45, 20, true).convertToFormat(QImage::Format_RGB32);
    // On a little-endian machine, byte 3 of each row is the A byte of the first pixel; RGB32
    // ignores it, so the PNG must still be opaque RGB.
    for (int y = 0; y < rgb32.height(); ++y) rgb32.scanLine(y)[3] = 0x12;  // junk in the A byte
    const Case cases[] = {
        {"opaque, several bands", testPicture(301, 517, false), 2},
        {"partly transparent", testPicture(64, 33, true), 6},
        {"odd width, transparent", testPicture(7, 3, true), 6},
        {"1 x 1", testPicture(1, 1, false), 2},
        {"RGB32 with junk alpha bytes", rgb32, 2},
        {"premultiplied",
         testPicture(19, 11, true).convertToFormat(QImage::Format_ARGB32_Premultiplied), 6},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes to the same path, so all cases after the first also overwrite an
        // existing file.
        const QString path = dir.filePath("picture.png");
        saveImageFile(c.image, path);
        const QImage expected = c.image.convertToFormat(QImage::Format_ARGB32);

        const QByteArray file = readAll(path);
        // PNG byte 25 is the IHDR colour type: an 8-byte signature, 4 bytes of length, 4 of chunk
        // type, 4 of width, 4 of height and 1 of bit depth come before it.
        ASSERT_GT(file.size(), 26);
        EXPECT_EQ(file[25], c.colourType);
        EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_ARGB32), expected) << "Qt decoding";
        if (const auto magick = imageMagickRgba(path)) {
            EXPECT_TRUE(*magick == tightRgba(expected)) << "ImageMagick decoding";
        }
    }
}

TEST(SaveImageFile, SuffixChoosesTheEncoder) {
    struct Case {
        const char* name;
        QByteArray magic;
    };
    // The magic bytes are the standard PNG signature, the JPEG start marker and BMP's "BM"; case
    // does not matter, and only the last suffix counts, as "g.tar.png" shows.
    const Case cases[] = {
        {"a.png", "\x89PNG\r\n\x1a\n"},     {"b.PNG", "\x89PNG\r\n\x1a\n"},
        {"c.jpg", "\xFF\xD8\xFF"},          {"d.jpeg", "\xFF\xD8\xFF"},
        {"e.JPG", "\xFF\xD8\xFF"},          {"f.bmp", "BM"},
        {"g.tar.png", "\x89PNG\r\n\x1a\n"},
    };
    QTemporaryDir dir;
    const QImage image = testPicture(40, 30, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        saveImageFile(image, path);
        EXPECT_TRUE(readAll(path).startsWith(c.magic));
        EXPECT_FALSE(QImage(path).isNull());
    }
}

TEST(SaveImageFile, NameWithoutEncoderLeavesTheOldFileAlone) {
    QTemporaryDir dir;
    // "shot.png.txt" shows that only the last suffix is looked at; "shot" and "shot." have none at
    // all.
    for (const char* name : {"shot.xyz", "shot", "shot.", "shot.png.txt"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(name);
        ASSERT_TRUE(writeAll(path, "old contents"));
        const std::string expected =
            QDir::toNativeSeparators(path).toStdString() + " の拡張子に合う画像形式がありません";
        EXPECT_EQ(messageOf([&] { saveImageFile(testPicture(4, 4, false), path); }), expected);
        EXPECT_EQ(readAll(path), "old contents");
        // Removing each file lets the check after the loop show that no temporary file was left
        // behind.
        QFile::remove(path);
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(SaveImageFile, NullPictureIsAnError) {
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.png");
    EXPECT_EQ(messageOf([&] { saveImageFile(QImage(), path); }), "保存する画像がありません");
    // A refused null picture must not create the file either.
    EXPECT_FALSE(QFile::exists(path));
}

std::string writeError(const QString& path) {
    return QDir::toNativeSeparators(path).toStdString() + " に書き込めません";
}

// Places where even root cannot write; nothing may be left behind.
TEST(SaveImageFile, WriteFailureIsReportedAndLeavesNoFile) {
    QTemporaryDir dir;
    // A regular file named "plain" makes any path under it impossible to create.
    ASSERT_TRUE(writeAll(dir.filePath("plain"), "x"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    const QString paths[] = {
        dir.filePath("plain/shot.png"),  // the parent is a regular file
        dir.filePath("plain/shot.jpg"),
        dir.filePath("folder.png"),      // a folder stands where the file should be
        "/proc/self/tessarin-shot.png",  // procfs takes no new files
    };
    const QImage image = testPicture(20, 20, false);
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(messageOf([&] { saveImageFile(image, path); }), writeError(path));
    }
    // Hidden entries are listed too, so a leftover temporary dot-file would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"folder.png", "plain"}));
    EXPECT_EQ(readAll(dir.filePath("plain")), "x");
}

// A tmpfs too small for the picture: the disk-full path. Needs the right to mount.
class FullDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Mounting needs privileges that most test runs lack, so failure skips the test instead of
        // failing it.
        if (mount("tmpfs", dir_.path().toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0) {
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << ")";
        }
        mounted_ = true;
    }
    void TearDown() override {
        // Unmounting only what was mounted lets QTemporaryDir, destroyed after TearDown, remove
        // the empty directory beneath.
        if (mounted_) umount(dir_.path().toLocal8Bit().constData());
    }
    QTemporaryDir dir_;
    bool mounted_ = false;
};

TEST_F(FullDisk, FailedWriteKeepsTheOldFileWhole) {
    // 20000 bytes fit easily into the 64 KiB tmpfs, while the encoded noise picture cannot.
    const QByteArray old(20000, 'o');
    const QImage big = testPicture(600, 600, true);  // noise: far more than 64 KiB as PNG
    for (const char* name : {"old.png", "old.jpg"}) {
        SCOPED_TRACE(name);
        const QString path = dir_.filePath(name);
        ASSERT_TRUE(writeAll(path, old));
        EXPECT_EQ(messageOf([&] { saveImageFile(big, path); }), writeError(path));
        EXPECT_EQ(readAll(path), old);
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList({name}));
        QFile::remove(path);
    }
}

}  // namespace
}  // namespace tessarin

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
