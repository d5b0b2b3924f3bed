#include "export/clipboard_image.h"

#include "export/image_export.h"

#include <exception>
#include <system_error>

namespace tessarin {
namespace {

const QString kPngMime = QStringLiteral("image/png");

}  // namespace

ClipboardImage::ClipboardImage(const QImage& image, Encoding encoding) : image_(image) {
    setImageData(image_);
    // The worker reads image_ only; QImage's sharing keeps the pixels alive and unchanged.
    const auto encode = [this] { return tessarin::pngBytes(image_); };
    if (encoding == Encoding::InBackground) {
        try {
            png_ = std::async(std::launch::async, encode).share();
            return;
        } catch (const std::system_error&) {
            // No thread to be had: encode at the first request instead.
        }
    }
    png_ = std::async(std::launch::deferred, encode).share();
}

QStringList ClipboardImage::formats() const {
    QStringList list = QMimeData::formats();
    list.prepend(kPngMime);
    return list;
}

QByteArray ClipboardImage::pngBytes() const {
    return png_.get();
}

QVariant ClipboardImage::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType == kPngMime) {
        // A failed encoding offers nothing rather than letting an exception into Qt's events.
        try {
            return png_.get();
        } catch (const std::exception&) {
            return {};
        }
    }
    return QMimeData::retrieveData(mimeType, type);
}

}  // namespace tessarin
