#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tessarin {

// Saves the picture under `path`, the encoder chosen by the name's suffix without regard to
// case: ".png" our own PNG writer, ".jpg"/".jpeg" JPEG at the encoder's default quality, any
// other suffix that QImageWriter serves that format. The file is written beside its final
// name and renamed into place, so a failure leaves no partial file and an old file whole.
// Throws std::runtime_error with a message for the user (UTF-8), translated by the application's
// translators (these are the texts in the code):
//   "<path> の拡張子に合う画像形式がありません"  no encoder for the suffix; no file is touched
//   "<path> に書き込めません"                    the file could not be written
//   "保存する画像がありません"                    a null or empty picture
void saveImageFile(const QImage& image, const QString& path);

// Puts the picture on the system clipboard as a ClipboardImage: PNG bytes made once, and
// Qt's own image data. Throws std::runtime_error("コピーする画像がありません", translated) for
// a null or empty picture.
void copyImageToClipboard(const QImage& image);

// The picture as the bytes of a PNG file, by the same writer as saveImageFile.
// Throws std::runtime_error on failure.
QByteArray pngBytes(const QImage& image);

}  // namespace tessarin
