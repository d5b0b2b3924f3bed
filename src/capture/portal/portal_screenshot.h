#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace tessarin {

class PortalAnswerListener;

// One screenshot through the desktop portal (org.freedesktop.portal.Screenshot, as GNOME and
// KDE offer it): one conversation, owned by this object. Every step answers through the event
// loop, however long the desktop (or the user it asks) takes; nothing here waits. The picture
// file the portal writes is read and removed. Destroying the object, or cancel(), ends the
// conversation: a later answer is not read, but the file it names is still removed
// (PortalAnswerListener).
class PortalScreenshot : public QObject {
    Q_OBJECT
  public:
    enum class State { Idle, Waiting, Done, Refused, Cancelled, Failed };

    // interactive: the desktop's own screenshot dialog, where the user takes the picture.
    PortalScreenshot(QDBusConnection bus, bool interactive, QObject* parent = nullptr);
    ~PortalScreenshot() override;

    // Sends the request once; later calls do nothing. The state leaves Waiting only through
    // the event loop, and `finished` is called then.
    void request();
    void cancel();
    State state() const { return state_; }
    // The picture once Done (opaque 32-bit B, G, R, 0xFF).
    const QImage& picture() const { return picture_; }
    // Failed, and the desktop's portal answered (it did not just go missing or time out).
    bool failedByAnswer() const { return state_ == State::Failed && answered_; }
    void setFinished(std::function<void()> finished) { finished_ = std::move(finished); }

  private Q_SLOTS:
    void permissionLookedUp(QDBusPendingCallWatcher* call);

  private:
    void response(uint code, const QVariantMap& results);
    void handleReturned(QDBusPendingCallWatcher* call);
    void listen(const QString& path);
    void stopListening();
    void finish(State state);
    // Reads and decodes the picture file in a thread of the pool; a file still being written
    // is read again a little later.
    void takePicture(const QString& path, int triesLeft);

    QDBusConnection bus_;
    bool interactive_;
    State state_ = State::Idle;
    bool answered_ = false;
    QString requestPath_;
    // The file the portal named, while it is being read.
    QString pictureFile_;
    QPointer<PortalAnswerListener> listener_;
    QImage picture_;
    QDBusServiceWatcher* portalGone_ = nullptr;
    std::function<void()> finished_;
};

}  // namespace tessarin
