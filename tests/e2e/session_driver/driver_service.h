#pragma once

#include <QByteArray>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <memory>

#include "desktop.h"

class KdeDesktop;

// The driver's D-Bus object (org.tessarin.SessionDriver at / on the session bus): one desktop
// session's input, screenshots, clipboard and window list for the test scripts, which reach it
// through `session_driver COMMAND`. A failure comes back as a D-Bus error with the reason.
class DriverService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tessarin.SessionDriver")
  public:
    DriverService(std::unique_ptr<Desktop> desktop, KdeDesktop* kde);

  public Q_SLOTS:
    Q_SCRIPTABLE void Keys(const QString& chord);
    Q_SCRIPTABLE void Pointer(int x, int y, int button);
    Q_SCRIPTABLE void Screenshot(const QString& path);
    // KDE only: one output's own picture.
    Q_SCRIPTABLE void ScreenshotOutput(const QString& path, const QString& output);
    // Times `count` of the desktop's own screenshot calls: "median min max" in milliseconds.
    Q_SCRIPTABLE QString ScreenshotTimes(int count);
    Q_SCRIPTABLE QByteArray Clipboard(const QString& mimeType);
    Q_SCRIPTABLE QString Windows();
    Q_SCRIPTABLE void Report(const QString& text);
    Q_SCRIPTABLE void Quit();

  private:
    void failIf(const QString& error);

    std::unique_ptr<Desktop> desktop_;
    KdeDesktop* kde_;
};
