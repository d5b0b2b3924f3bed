#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>

class QDBusPendingCallWatcher;
class QSocketNotifier;
class QTimer;

namespace tessarin {

// One picture of one output through KWin's own screenshot interface (org.kde.KWin.ScreenShot2,
// KDE Plasma): the output's pixels at its own resolution, written raw into a pipe we pass. No
// file, no dialog, no flash. KWin hands it only to a program whose desktop entry lists the
// interface (X-KDE-DBUS-Restricted-Interfaces), matched by the executable's path, so an
// installed copy gets it and a portable one is refused (the caller then asks the portal).
// Every step answers through the event loop: the call's reply and the pipe's bytes, read as
// they come. Destroying the object ends the conversation; nothing arrives afterwards.
class KWinScreenshot : public QObject {
    Q_OBJECT
  public:
    enum class State { Idle, Waiting, Done, Failed };

    // outputName: the output as KWin names it (the Wayland output's name, "DP-1", "Virtual-0").
    KWinScreenshot(QDBusConnection bus, QString outputName, QObject* parent = nullptr);
    ~KWinScreenshot() override;

    // Sends the request once; later calls do nothing. `finished` is called through the event
    // loop when the state leaves Waiting.
    void request();
    State state() const { return state_; }
    // Why it failed, for the log: KWin's error name or what was wrong with its answer.
    const QString& failure() const { return failure_; }
    // The picture once Done: opaque 32-bit B, G, R, 0xFF.
    const QImage& picture() const { return picture_; }
    void setFinished(std::function<void()> finished) { finished_ = std::move(finished); }

    // What KWin's answer describes, checked before a byte of the pipe is trusted.
    struct Layout {
        int width = 0;
        int height = 0;
        qsizetype stride = 0;
        QImage::Format format = QImage::Format_Invalid;
        qsizetype bytes() const { return stride * height; }
    };
    // The layout of a reply's results, or an invalid one (width 0) with the reason.
    static Layout layoutOf(const QVariantMap& results, QString& why);
    // The picture from the pipe's bytes in that layout (the bytes are taken over, no copy for
    // 32-bit pixels), made opaque.
    static QImage pictureOf(QByteArray bytes, const Layout& layout);

  private:
    void replied(QDBusPendingCallWatcher* call);
    void readPipe();
    void tryFinish();
    void fail(const QString& why);
    void finish(State state);
    void closePipe();

    QDBusConnection bus_;
    QString outputName_;
    State state_ = State::Idle;
    QString failure_;
    int readEnd_ = -1;
    QSocketNotifier* readable_ = nullptr;
    QTimer* deadline_ = nullptr;
    bool replied_ = false;
    bool pipeEnded_ = false;
    Layout layout_;
    QByteArray bytes_;
    QImage picture_;
    std::function<void()> finished_;
};

}  // namespace tessarin
