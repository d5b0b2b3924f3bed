#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tessarin {

// What `tessarin --capture|--minimise|--quit` asks of the running program. A desktop's own
// shortcut settings run these where the program cannot read the keyboard (Wayland).
// The values are the main window's shortcut actions.
enum class InstanceCommand { Capture = 0, Minimise = 1, Quit = 2 };

// How the program was asked to start: as the program itself, as a command to the running one,
// or with arguments it does not know (`error` says which).
struct StartRequest {
    std::optional<InstanceCommand> command;
    QString error;
};

// Reads the arguments after the program's name (Qt's own options already taken out).
StartRequest parseStartArguments(const QStringList& arguments);

// The word sent over the socket for a command, and back.
QByteArray instanceCommandWord(InstanceCommand command);
std::optional<InstanceCommand> instanceCommandFromWord(const QByteArray& word);

// The local socket the running program listens on: in the per-user runtime folder on Unix
// (no other user can put a socket there), a named pipe with the user's name on Windows.
QString instanceServerName();

// Sends the command to the program listening on `serverName` and waits for its answer.
// Returns 0 when it was delivered; otherwise writes why to stderr and returns 1.
int sendInstanceCommand(InstanceCommand command, const QString& serverName);

}  // namespace tessarin
