#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace tessarin {

// One non-interactive screenshot through the desktop portal (org.freedesktop.portal.Screenshot,
// as GNOME and KDE offer it). The answer comes later, through the event loop: the desktop may
// first ask the user for permission. Until then state() is Waiting.
class PortalScreenshot : public QObject {
    Q_OBJECT
  public:
    enum class State { Waiting, Done, Failed };

    explicit PortalScreenshot(QDBusConnection bus, QObject* parent = nullptr);
    // Sends the request; false (and Failed) when no portal answers it.
    bool request();
    State state() const { return state_; }
    // The picture once Done (opaque 32-bit B, G, R, 0xFF).
    const QImage& picture() const { return picture_; }

    // Whether the session bus has a portal with a Screenshot interface.
    static bool available(QDBusConnection bus);

  private Q_SLOTS:
    void response(uint code, const QVariantMap& results);

  private:
    QDBusConnection bus_;
    QString requestPath_;
    State state_ = State::Waiting;
    QImage picture_;
};

}  // namespace tessarin
