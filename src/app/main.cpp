#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

#include "app/application.h"
#include "desktop/desktop_session.h"
#include "desktop/gnome_layout.h"
#include "desktop/window_platform.h"
#include "instance/instance_channel.h"
#include "instance/instance_command.h"

namespace {
// A command to the running program needs no windowing system: it is handled before one is
// opened, so it works from a desktop's shortcut settings whatever the session.
bool asksRunningProgram(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) == 0 &&
            tessarin::parseStartArguments({QString::fromLocal8Bit(argv[i])}).command) {
            return true;
        }
    }
    return false;
}

// A program that has just started may hold the address a moment before it answers there.
constexpr int kRunningProgramWaitMs = 5000;

// The desktop's permission for the program to take the focus, given to the process it started
// (Wayland's xdg-activation; GNOME 43 passes it as the startup id); the running program uses it.
QByteArray activationToken() {
    QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    if (token.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        token = qgetenv("DESKTOP_STARTUP_ID");
    return tessarin::isUsableActivationToken(token) ? token : QByteArray();
}

int usage(const QString& error) {
    tessarin::prepareCommandLineOutput();
    std::fprintf(stderr,
                 "tessarin: %s\n"
                 "usage: tessarin                start the program\n"
                 "       tessarin --capture      capture mode in the running program\n"
                 "       tessarin --minimise     minimise the running program\n"
                 "       tessarin --quit         close the running program (settings are saved)\n"
                 "       tessarin --pin FILE     pin a PNG or JPEG file on the screen\n"
                 "       tessarin --pin-clipboard  pin the clipboard's picture on the screen\n",
                 qPrintable(error));
    return 2;
}
}  // namespace

int main(int argc, char* argv[]) {
    if (asksRunningProgram(argc, argv)) {
        tessarin::prepareCommandLineOutput();
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Tessarin"));
        const tessarin::StartRequest request =
            tessarin::parseStartArguments(QCoreApplication::arguments().mid(1));
        if (!request.command || !request.error.isEmpty()) return usage(request.error);
        tessarin::InstanceRequest sent{*request.command, {}, {}};
        // The running program may have another working folder: the file goes by its whole path.
        if (!request.file.isEmpty()) sent.file = QFileInfo(request.file).absoluteFilePath();
        return tessarin::printInstanceOutcome(
            tessarin::sendInstanceRequest(sent, tessarin::instanceAddress()));
    }
    // One program per user and desktop: a second start brings the running one forward. This is
    // decided before a window system is opened, which the second start never needs.
    tessarin::InstanceServer instance;
    const tessarin::InstanceServer::Claim claim = instance.claim(tessarin::instanceAddress());
    if (claim == tessarin::InstanceServer::Claim::Running) {
        tessarin::prepareCommandLineOutput();
        QCoreApplication app(argc, argv);
        return tessarin::printInstanceOutcome(
            tessarin::sendInstanceRequest({tessarin::InstanceCommand::Show, activationToken()},
                                          instance.address(), kRunningProgramWaitMs));
    }
    // The windows' platform in a Wayland session (window_platform.h), unless the user named one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        tessarin::SessionFacts facts;
        facts.wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
        facts.xwayland = !qEnvironmentVariableIsEmpty("DISPLAY");
        facts.gnome = tessarin::currentDesktopSession().gnome;
        facts.scaledFramebuffers =
            facts.wayland && facts.gnome && tessarin::gnomeScalesMonitorFramebuffers();
        if (const auto platform = tessarin::windowPlatform(facts))
            qputenv("QT_QPA_PLATFORM", platform->c_str());
    }
    QApplication app(argc, argv);
    const tessarin::StartRequest request =
        tessarin::parseStartArguments(QCoreApplication::arguments().mid(1));
    if (!request.error.isEmpty()) return usage(request.error);
    const bool ours = claim == tessarin::InstanceServer::Claim::Ours;
    if (!ours) {
        std::fprintf(stderr,
                     "tessarin: commands and the one-program rule are off for this start: %s\n",
                     qPrintable(instance.problem()));
    }
    return tessarin::runApplication(app, ours ? &instance : nullptr);
}
