#pragma once

#include <QByteArray>
#include <QImage>
#include <QMimeData>
#include <QStringList>
#include <QVariant>
#include <future>

namespace tessarin {

// Clipboard content for one picture: "image/png" encoded once by our PNG writer and served
// from memory to every paste, plus Qt's own image data (application/x-qt-image) so Qt
// programs and the platform's bitmap formats get the picture itself.
class ClipboardImage : public QMimeData {
    Q_OBJECT
  public:
    // When the PNG bytes are made: at once on a worker thread (the default, so a paste finds
    // them ready and the copy does not wait), or at the first request for them.
    enum class Encoding { InBackground, OnFirstRequest };

    explicit ClipboardImage(const QImage& image, Encoding encoding = Encoding::InBackground);

    QStringList formats() const override;

    // The PNG file's bytes; the first call may wait for or do the encoding.
    QByteArray pngBytes() const;

  protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

  private:
    const QImage image_;
    // Destroyed first: its destructor waits for a running encoding that reads image_.
    std::shared_future<QByteArray> png_;
};

}  // namespace tessarin
