// Takes one picture through the desktop portal back-end, as the program does on GNOME and KDE,
// and writes it to a PNG file; it waits longer than the program would, since the portal may
// first show a permission dialog that the test answers.
//   portal_probe OUT.png WIDTH HEIGHT
#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#include "capture/desktop_duplication.h"
#include "capture/portal/portal_graphics_api.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 4) return 2;
    const tessarin::DesktopRect monitor{0, 0, std::atoi(argv[2]), std::atoi(argv[3])};
    const tessarin::PortalMonitor portalMonitor{monitor, monitor.width, monitor.height};
    tessarin::DesktopDuplication capture(
        tessarin::makePortalGraphicsApi(QDBusConnection::sessionBus(), {portalMonitor}), 0,
        monitor);
    if (!capture.isCreated()) {
        std::fprintf(stderr, "portal_probe: no screenshot portal on the session bus\n");
        return 3;
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        if (capture.takeFrame()) {
            const tessarin::Bitmap& b = *capture.lastFrame();
            const QImage picture(b.constBits(), b.width(), b.height(), b.pitch(),
                                 QImage::Format_RGB32);
            return picture.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        }
        if (capture.progress() == tessarin::CaptureProgress::Failed ||
            capture.progress() == tessarin::CaptureProgress::Refused)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    std::fprintf(stderr, "portal_probe: no picture from the portal\n");
    return 1;
}
