#include "pins/pin_picture_source.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>

namespace tessarin {
namespace {

// The user's language for a text marked with QT_TRANSLATE_NOOP below.
QString text(const char* source) {
    return QCoreApplication::translate("tessarin::PinPictureSource", source);
}

QString tooLarge(const QString& where, QSize size) {
    return text(QT_TRANSLATE_NOOP("tessarin::PinPictureSource",
                                  "%1 の画像は大きすぎます（%2 x %3 ピクセル）"))
        .arg(where)
        .arg(size.width())
        .arg(size.height());
}

// Decodes PNG or JPEG (or, with `anyFormat`, whatever Qt reads) from `device`, the size read
// from the header and checked first. `where` names the source in the reasons.
PinPicture decode(QIODevice& device, const QString& where, bool anyFormat) {
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    const bool pngOrJpeg = format == "png" || format == "jpeg";
    if (!pngOrJpeg && !(anyFormat && !format.isEmpty()))
        return PinPicture::refused(text(QT_TRANSLATE_NOOP("tessarin::PinPictureSource",
                                                          "%1 は PNG でも JPEG でもありません"))
                                       .arg(where));
    // The size from the header; nothing is decoded without one.
    const QSize size = reader.size();
    if (!size.isValid())
        return PinPicture::refused(
            text(QT_TRANSLATE_NOOP("tessarin::PinPictureSource", "%1 の画像を読み込めません"))
                .arg(where));
    if (!pinPictureSizeAllowed(size)) return PinPicture::refused(tooLarge(where, size));
    QImage picture = reader.read();
    if (picture.isNull())
        return PinPicture::refused(
            text(QT_TRANSLATE_NOOP("tessarin::PinPictureSource", "%1 の画像を読み込めません"))
                .arg(where));
    // The header's promise kept.
    if (!pinPictureSizeAllowed(picture.size()))
        return PinPicture::refused(tooLarge(where, picture.size()));
    return PinPicture::of(std::move(picture));
}

}  // namespace

bool pinPictureSizeAllowed(QSize size) {
    return size.width() > 0 && size.height() > 0 && size.width() <= kPinPictureMaxSide &&
           size.height() <= kPinPictureMaxSide &&
           qint64(size.width()) * size.height() * 4 <= kPinPictureMaxBytes;
}

PinPicture readPinPictureFile(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return PinPicture::refused(
            text(QT_TRANSLATE_NOOP("tessarin::PinPictureSource", "%1 が見つかりません"))
                .arg(shown));
    if (info.isDir())
        return PinPicture::refused(
            text(QT_TRANSLATE_NOOP("tessarin::PinPictureSource", "%1 はフォルダーです"))
                .arg(shown));
    // Only a regular file is opened: opening a FIFO for reading waits for a writer, and a
    // device may never end.
    if (!info.isFile())
        return PinPicture::refused(text(QT_TRANSLATE_NOOP("tessarin::PinPictureSource",
                                                          "%1 は通常のファイルではありません"))
                                       .arg(shown));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PinPicture::refused(
            text(QT_TRANSLATE_NOOP("tessarin::PinPictureSource", "%1 を読み込めません"))
                .arg(shown));
    // Swapped for something else since it was looked at.
    if (file.isSequential())
        return PinPicture::refused(text(QT_TRANSLATE_NOOP("tessarin::PinPictureSource",
                                                          "%1 は通常のファイルではありません"))
                                       .arg(shown));
    return decode(file, shown, false);
}

PinPicture pinPictureFromMimeData(const QMimeData* data) {
    const QString where = text(QT_TRANSLATE_NOOP("tessarin::PinPictureSource", "クリップボード"));
    const QString none =
        text(QT_TRANSLATE_NOOP("tessarin::PinPictureSource", "クリップボードに画像がありません"));
    if (!data) return PinPicture::refused(none);
    // Encoded bytes first: their size is read before anything is decoded.
    QStringList formats = data->formats().filter(QStringLiteral("image/"));
    formats.removeAll(QStringLiteral("image/png"));
    formats.removeAll(QStringLiteral("image/jpeg"));
    formats.prepend(QStringLiteral("image/jpeg"));
    formats.prepend(QStringLiteral("image/png"));
    for (const QString& mime : formats) {
        if (!data->hasFormat(mime)) continue;
        QByteArray bytes = data->data(mime);
        if (bytes.isEmpty()) continue;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        PinPicture picture = decode(buffer, where, true);
        if (picture) return picture;
        if (mime == QLatin1String("image/png") || mime == QLatin1String("image/jpeg"))
            return picture;
    }
    // A picture handed over inside the program (Qt's own image data) is already decoded.
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (image.isNull()) return PinPicture::refused(none);
        if (!pinPictureSizeAllowed(image.size()))
            return PinPicture::refused(tooLarge(where, image.size()));
        return PinPicture::of(image);
    }
    return PinPicture::refused(none);
}

PinPicture pinPictureFromClipboard() {
    return pinPictureFromMimeData(QGuiApplication::clipboard()->mimeData());
}

}  // namespace tessarin
