#include "export/image_export.h"

#include "export/clipboard_image.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <stdexcept>

#ifdef TESSARIN_PNG_WRITER
#include "export/png_writer.h"
#endif

namespace tessarin {
namespace {

[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Format_ARGB32 and Format_RGB32 are B, G, R, A bytes in memory on little-endian machines.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the PNG path reads B, G, R, A bytes");

// The picture as 32-bit rows: captures come as ARGB32 or RGB32 and pass as they are (shared,
// not copied); any other format is converted once.
[[maybe_unused]] QImage bgraPicture(const QImage& image) {
    if (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32) {
        return image;
    }
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                         : QImage::Format_RGB32);
}

#ifdef TESSARIN_PNG_WRITER
// Our own PNG writer; an opaque ARGB32 picture is written as RGB, which loses nothing.
bool writePngTo(const QImage& image, QIODevice& device) {
    const QImage bgra = bgraPicture(image);
    PngSource source{bgra.constBits(), bgra.width(), bgra.height(), bgra.bytesPerLine(), false};
    source.hasAlpha = bgra.format() == QImage::Format_ARGB32 && !isOpaque(source);
    return writePng(source, [&device](const std::uint8_t* data, std::size_t size) {
        return device.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
    });
}
#else
// Built without zlib: Qt's PNG writer at its fastest compression.
bool writePngTo(const QImage& image, QIODevice& device) {
    QImageWriter writer(&device, "png");
    writer.setQuality(80);  // Qt maps 80 to zlib level 1
    return writer.write(image);
}
#endif

// The format QImageWriter is asked for: the suffix itself ("jpg" and "jpeg" are both JPEG),
// or an empty name when no encoder serves it.
QByteArray writerFormat(const QString& suffix) {
    const QByteArray name = suffix.toLower().toLatin1();
    if (name.isEmpty() || !QImageWriter::supportedImageFormats().contains(name)) return {};
    return name;
}

}  // namespace

void saveImageFile(const QImage& image, const QString& path) {
    if (image.isNull())
        fail(QCoreApplication::translate("tessarin::ImageExport", "保存する画像がありません"));

    // Decide the encoder before anything is opened, so a name no encoder serves leaves an
    // existing file untouched.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool ownPng = suffix == QLatin1String("png");
    const QByteArray format = ownPng ? QByteArray("png") : writerFormat(suffix);
    if (format.isEmpty())
        fail(QCoreApplication::translate("tessarin::ImageExport",
                                         "%1 の拡張子に合う画像形式がありません")
                 .arg(shown(path)));

    const QString writeError =
        QCoreApplication::translate("tessarin::ImageExport", "%1 に書き込めません")
            .arg(shown(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) fail(writeError);
    bool written = false;
    try {
        if (ownPng) {
            written = writePngTo(image, file);
        } else {
            QImageWriter writer(&file, format);
            written = writer.write(image);
        }
    } catch (const std::exception&) {
        written = false;
    }
    // QSaveFile drops its temporary file when it is not committed.
    if (!written || !file.commit()) fail(writeError);
}

void copyImageToClipboard(const QImage& image) {
    if (image.isNull())
        fail(QCoreApplication::translate("tessarin::ImageExport", "コピーする画像がありません"));
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(new ClipboardImage(image));
}

QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!writePngTo(image, buffer)) throw std::runtime_error("PNG encoding failed");
    return bytes;
}

}  // namespace tessarin
