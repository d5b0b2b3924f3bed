#pragma once

#include <QChar>
#include <QObject>
#include <QString>
#include <array>
#include <memory>

namespace tessarin {

// The three shortcuts through the desktop's global-shortcuts portal
// (org.freedesktop.portal.GlobalShortcuts: KDE Plasma 5.27+, GNOME 48+, Hyprland), where no
// client can read the keyboard itself. Each is offered with [Ctrl]+[Alt] and its letter; the
// desktop may let the user confirm or change them. Every step answers through the event loop.
class PortalShortcuts : public QObject {
    Q_OBJECT
  public:
    // busName: a connection made with QDBusConnection::connectToBus; empty for the session bus.
    explicit PortalShortcuts(const QString& busName = {}, QObject* parent = nullptr);
    ~PortalShortcuts() override;

    // Whether the bus has a portal with the interface (false where Qt has no D-Bus).
    static bool available(const QString& busName = {});
    // Opens a session and binds the three shortcuts (capture, minimise, close) to
    // [Ctrl]+[Alt]+letter. False when the portal cannot be asked.
    bool start(const std::array<QChar, 3>& letters);
    // True once the desktop has bound them.
    bool bound() const;

  Q_SIGNALS:
    // 0 capture mode, 1 minimise, 2 close: the main window's shortcut actions.
    void activated(int action);

  private:
    class Session;
    std::unique_ptr<Session> session_;
};

}  // namespace tessarin
