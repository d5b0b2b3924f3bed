#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;
class QMimeData;

namespace tessarin {

// A picture to pin, or the reason there is none: a text for the user, translated.
class PinPicture {
  public:
    static PinPicture of(QImage picture) { return PinPicture(std::move(picture), {}); }
    static PinPicture refused(QString reason) { return PinPicture({}, std::move(reason)); }

    bool hasPicture() const { return !picture_.isNull(); }
    explicit operator bool() const { return hasPicture(); }
    const QImage& picture() const { return picture_; }
    const QString& reason() const { return reason_; }

  private:
    PinPicture(QImage picture, QString reason)
        : picture_(std::move(picture)), reason_(std::move(reason)) {}
    QImage picture_;
    QString reason_;
};

// The largest picture a pin takes: 16384 pixels a side and 256 MiB of 32-bit pixels (Qt's own
// limit for a decoded picture is 256 MB as well), checked before anything is decoded.
inline constexpr int kPinPictureMaxSide = 16384;
inline constexpr qint64 kPinPictureMaxBytes = qint64(256) << 20;
bool pinPictureSizeAllowed(QSize size);

// Reads a PNG or JPEG file for a pin. Refused, with the reason: a missing file, a folder,
// anything but a regular file (a FIFO or a device is never opened, so nothing waits on it), a
// file that cannot be opened, content that is neither PNG nor JPEG whatever the name says,
// a picture larger than the limits above (read from its header, before decoding), and
// content that does not decode.
PinPicture readPinPictureFile(const QString& path);

// The picture of clipboard content, by the same checks: PNG or JPEG bytes (any picture format
// Qt reads when there are none), or a picture another part of this program put there.
// Refused without a picture or with one larger than the limits.
PinPicture pinPictureFromMimeData(const QMimeData* data);

// The picture on the system clipboard now.
PinPicture pinPictureFromClipboard();

}  // namespace tessarin
