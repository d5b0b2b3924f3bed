#pragma once

#include <QObject>
#include <QString>

namespace tessarin {

// Keeps the program's windows above other windows on KDE Plasma's Wayland session, where a
// window cannot ask for it: a small KWin script, loaded through KWin's scripting D-Bus
// interface, sets "keep above" on the windows of this process (now and as they open), and
// gives the keyboard to the window that turns full screen for capture mode: the same window
// stays, so KWin does not activate it as a new one. The calls answer through the event loop.
// When this object goes, KWin is asked to unload the script without waiting for its answer; a
// program that ends before KWin has read the request, or that crashes, leaves the script
// loaded, and the next start of the program unloads it (the script's name is the program's,
// one program per desktop). Only this script is ever run.
class KWinKeepAbove : public QObject {
    Q_OBJECT
  public:
    // appId: the program's Wayland app id, which KWin reports for its windows.
    explicit KWinKeepAbove(const QString& appId, QObject* parent = nullptr);
    ~KWinKeepAbove() override;

    void start();

    // The script for the windows of the process with this id and app id.
    static QString script(qint64 pid, const QString& appId);

  Q_SIGNALS:
    // The script runs in KWin (true), or KWin could not be asked (false).
    void finished(bool running);

  private:
    void unloadEarlier();
    void load();
    void run(int path);
    void finish(bool running);

    QString appId_;
    QString plugin_;
    QString file_;
    bool loaded_ = false;
    int scriptId_ = -1;
};

}  // namespace tessarin
