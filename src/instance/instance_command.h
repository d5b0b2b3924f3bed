#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessarin {

// What `tessarin --capture|--minimise|--quit` asks of the running program. A desktop's own
// shortcut settings run these where the program cannot read the keyboard (Wayland). Show is
// what a second start of the program asks: bring the running tool bar forward. `--pin FILE`
// and `--pin-clipboard` pin a picture file or the clipboard's picture on the screen.
// The first three values are the main window's shortcut actions.
enum class InstanceCommand {
    Capture = 0,
    Minimise = 1,
    Quit = 2,
    Show = 3,
    PinFile = 4,
    PinClipboard = 5
};

// How the program was asked to start: as the program itself, as a command to the running one,
// or with arguments it does not know (`error` says which).
struct StartRequest {
    std::optional<InstanceCommand> command;
    QString file;  // PinFile: the file as given
    QString error;
};

// Reads the arguments after the program's name (Qt's own options already taken out).
StartRequest parseStartArguments(const QStringList& arguments);

// One request to the running program: a command, and for Show the activation token the
// desktop gave the starting process (Wayland's xdg-activation), which lets the running program
// take the focus on the user's behalf.
struct InstanceRequest {
    InstanceCommand command = InstanceCommand::Show;
    QByteArray activationToken;
    QString file;  // PinFile: an absolute path, sent percent-encoded on one line
};

// The running program's answer: whether it did what was asked, and what it did or why not.
struct InstanceAnswer {
    bool done = false;
    QString text;
};

// The lines on the wire: "capture\n", "show TOKEN\n", "pin-file %2Fhome%2F...\n"; "ok TEXT\n"
// or "no TEXT\n" back. A request longer than kMaxInstanceLine bytes is not ours (room for a
// path of the longest length Linux allows, percent-encoded).
constexpr int kMaxInstanceLine = 16384;
QByteArray instanceRequestLine(const InstanceRequest& request);
std::optional<InstanceRequest> parseInstanceRequestLine(const QByteArray& line);
QByteArray instanceAnswerLine(const InstanceAnswer& answer);
std::optional<InstanceAnswer> parseInstanceAnswerLine(const QByteArray& line);

// Whether a desktop's activation token can be passed on: printable ASCII without spaces.
bool isUsableActivationToken(const QByteArray& token);

// The part of the program's address that names the desktop it runs on, so that a user with
// two sessions (an X11 display and a Wayland one, or two displays) gets one program on each:
// the Wayland display where there is one, else the X display without its screen number.
// Only letters, digits, '-', '_' and '.' (a file name); "none" without either.
QString desktopKey(const QString& waylandDisplay, const QString& x11Display);
}  // namespace tessarin
