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
// desktop decides what it binds, and its answer says so. Nothing here waits: every call
// answers through the event loop.
class PortalShortcuts : public QObject {
    Q_OBJECT
  public:
    enum class Status {
        Idle,      // nothing asked yet
        Asking,    // a request is on its way or the desktop asks the user
        NoPortal,  // the bus has no portal with the interface, or it failed
        Refused,   // the desktop or the user declined
        Answered,  // the desktop has said which keys it bound (triggers())
    };

    // busName: a connection made with QDBusConnection::connectToBus; empty for the session bus.
    explicit PortalShortcuts(const QString& busName = {}, QObject* parent = nullptr);
    ~PortalShortcuts() override;

    // Asks the desktop to bind [Ctrl]+[Alt]+letter to capture mode, minimise and close; called
    // again with other letters, it binds them anew in a new session. Returns at once.
    void bind(const std::array<QChar, 3>& letters);
    Status status() const;
    // What each action is bound to, as the desktop names it ("Ctrl+Alt+G"); empty where the
    // desktop bound nothing.
    std::array<QString, 3> triggers() const;

  Q_SIGNALS:
    // 0 capture mode, 1 minimise, 2 close: the main window's shortcut actions.
    void activated(int action);
    void statusChanged();

  private:
    class Session;
    std::unique_ptr<Session> session_;
};

}  // namespace tessarin
