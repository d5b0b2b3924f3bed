/*
 * Converts between the start options, the words sent over the instance socket and the command
 * values, all through the one table kCommands, and names the local socket the running program
 * listens on.
 */
#include "app/instance_command.h"

#include <QDir>
#include <QOperatingSystemVersion>
#include <QStandardPaths>

namespace tessarin {

namespace {
struct CommandName {
    InstanceCommand command;
    const char* option;
    const char* word;
};
constexpr CommandName kCommands[] = {
    {InstanceCommand::Capture, "--capture", "capture"},
    {InstanceCommand::Minimise, "--minimise", "minimise"},
    {InstanceCommand::Quit, "--quit", "quit"},
};
}  // namespace

// Each argument must equal an option exactly; the first unknown argument, or a second command,
// ends the loop with error set. An empty list gives no command and no error, which is a plain
// start. Example: {"--quit", "--capture"} keeps Quit and returns the error "give one command at a
// time".
StartRequest parseStartArguments(const QStringList& arguments) {
    StartRequest request;
    for (const QString& argument : arguments) {
        std::optional<InstanceCommand> found;
        for (const CommandName& c : kCommands) {
            if (argument == QLatin1String(c.option)) found = c.command;
        }
        if (!found) {
            request.error = QStringLiteral("unknown argument: %1").arg(argument);
            return request;
        }
        if (request.command) {
            request.error = QStringLiteral("give one command at a time");
            return request;
        }
        request.command = found;
    }
    return request;
}

QByteArray instanceCommandWord(InstanceCommand command) {
    for (const CommandName& c : kCommands) {
        if (c.command == command) return QByteArray(c.word);
    }
    return {};
}

// The comparison is exact and case-sensitive, so the listener trims the newline before calling
// this.
std::optional<InstanceCommand> instanceCommandFromWord(const QByteArray& word) {
    for (const CommandName& c : kCommands) {
        if (word == c.word) return c.command;
    }
    return std::nullopt;
}

QString instanceServerName() {
    if (QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows) {
        return QStringLiteral("tessarin-") + qEnvironmentVariable("USERNAME");
    }
    // Qt makes the folder (mode 0700) when XDG_RUNTIME_DIR is not set.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(runtime).filePath(QStringLiteral("tessarin.socket"));
}

}  // namespace tessarin
