#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace tessarin {

// Hears the Response of one desktop portal request (sent by the portal's own bus name, on
// the path of a request this program made). It belongs to the application, not to whoever
// asked, so that it can outlive them: while the asker wants the answer it goes to them; once
// abandoned (the capture cancelled or destroyed), an answer that still comes names a picture
// file the portal wrote for us, and that file is removed. It listens until the answer comes or
// for two minutes after it was abandoned, then deletes itself.
class PortalAnswerListener : public QObject {
    Q_OBJECT
  public:
    using Answered = std::function<void(uint code, const QVariantMap& results)>;
    PortalAnswerListener(QDBusConnection bus, const QString& path, Answered answered);
    ~PortalAnswerListener() override;

    // The portal answers on another path (older portals choose their own).
    void moveTo(const QString& path);
    // Nobody wants the answer any more.
    void abandon();

  private Q_SLOTS:
    // Any sender's Response on the path: the portal's own is handled (answer).
    void response(uint code, const QVariantMap& results, const QDBusMessage& message);

  private:
    void answer(uint code, const QVariantMap& results);
    void connectTo(const QString& path);
    void disconnectFrom();

    QDBusConnection bus_;
    QString path_;
    Answered answered_;
    bool abandoned_ = false;
    bool done_ = false;
};

// Removes the picture file the portal named for one of our requests; a name that is not there
// yet (the answer came before the file system shows the file) is looked at again for a few
// seconds. When the program ends first, it is tried once more on the way out.
void removeAnsweredPortalFile(const QString& path);

}  // namespace tessarin
