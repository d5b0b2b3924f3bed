/*
 * Serves the session driver's D-Bus calls by passing each one on to the Desktop back-end and
 * turning any non-empty error text into a D-Bus error reply. Calls only KDE offers go through
 * kde_, which is null on other desktops: there they fail or do nothing. Results such as the
 * screenshot timings, clipboard bytes and window list are built here from the back-end's answers.
 */
#include "driver_service.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <vector>

#include "kde_desktop.h"
#include "key_codes.h"

DriverService::DriverService(std::unique_ptr<Desktop> desktop, KdeDesktop* kde)
    : desktop_(std::move(desktop)), kde_(kde) {}

// sendErrorReply comes from QDBusContext and applies to the call being handled, so failIf is used
// only inside the slots; an empty text sends nothing and the normal reply goes out.
void DriverService::failIf(const QString& error) {
    if (!error.isEmpty())
        sendErrorReply(QStringLiteral("org.tessarin.SessionDriver.Failed"), error);
}

void DriverService::Keys(const QString& chord) {
    const QVector<int> codes = keyCodesOf(chord);
    // keyCodesOf gives an empty list for a chord it cannot read; this returns the void result of
    // failIf.
    if (codes.isEmpty()) return failIf(QStringLiteral("unknown key in ") + chord);
    failIf(desktop_->keys(codes));
}

void DriverService::Pointer(int x, int y, int button) {
    failIf(desktop_->pointer(x, y, button));
}

void DriverService::Screenshot(const QString& path) {
    failIf(desktop_->screenshot(path));
}

void DriverService::ScreenshotOutput(const QString& path, const QString& output) {
    // Without a KDE back-end the call fails with a fixed reason instead of reaching the generic
    // Desktop.
    failIf(kde_ ? kde_->screenshotOutput(path, output)
                : QStringLiteral("one output's screenshot is KDE's only"));
}

// Times count screenshots one after another. The first error ends the call, and a count of 0 or
// less returns an empty text with no error. The median is the sorted value at size / 2, so for 4
// samples it is the third smallest.
QString DriverService::ScreenshotTimes(int count) {
    // GNOME Shell writes its picture to a file as part of the call; KWin hands over raw pixels.
    const QString path =
        !kde_ ? QDir::temp().filePath(QStringLiteral("tessarin-timing.png")) : QString();
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (const QString e = desktop_->screenshot(path); !e.isEmpty()) {
            failIf(e);
            return {};
        }
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    if (!path.isEmpty()) QFile::remove(path);
    if (ms.empty()) return {};
    std::sort(ms.begin(), ms.end());
    return QStringLiteral("%1 %2 %3\n")
        .arg(ms[ms.size() / 2], 0, 'f', 1)
        .arg(ms.front(), 0, 'f', 1)
        .arg(ms.back(), 0, 'f', 1);
}

QByteArray DriverService::Clipboard(const QString& mimeType) {
    QByteArray data;
    failIf(desktop_->clipboard(mimeType, data));
    return data;
}

QString DriverService::Windows() {
    QString list;
    failIf(desktop_->windows(list));
    return list;
}

void DriverService::Report(const QString& text) {
    // Does nothing when the desktop is not KDE.
    if (kde_) kde_->report(text);
}

void DriverService::Quit() {
    QCoreApplication::quit();
}
