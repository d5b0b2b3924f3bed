/*
 * Translates between command-line options, the one-line requests and answers on the wire, and a
 * desktop's file-name-safe key. One table ties each command to its option and its wire word, so
 * start arguments, request lines and their parsing all look commands up in it. Show has no option,
 * so it can be sent but never typed. Parsing is strict: an unknown word, extra text or an overlong
 * line gives nothing rather than a partial request.
 */
#include "instance/instance_command.h"

#include <QUrl>

namespace tessarin {

namespace {
struct CommandName {
    InstanceCommand command;
    const char* option;  // nullptr: not a command-line option
    const char* word;
};
constexpr CommandName kCommands[] = {
    {InstanceCommand::Capture, "--capture", "capture"},
    {InstanceCommand::Minimise, "--minimise", "minimise"},
    {InstanceCommand::Quit, "--quit", "quit"},
    {InstanceCommand::Show, nullptr, "show"},
    {InstanceCommand::PinFile, "--pin", "pin-file"},
    {InstanceCommand::PinClipboard, "--pin-clipboard", "pin-clipboard"},
};
// The longest activation token that is passed on or accepted.
constexpr int kMaxTokenLength = 256;

bool isFileNameChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'-' || c == u'_' || c == u'.';
}
}  // namespace

StartRequest parseStartArguments(const QStringList& arguments) {
    StartRequest request;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        std::optional<InstanceCommand> found;
        for (const CommandName& c : kCommands) {
            // Only exact matches count, so "--pin=file" or "--cap" is an unknown argument.
            if (c.option && argument == QLatin1String(c.option)) found = c.command;
        }
        if (!found) {
            request.error = QStringLiteral("unknown argument: %1").arg(argument);
            return request;
        }
        // A second command, as in "--capture --quit", is refused rather than letting the last one
        // win.
        if (request.command) {
            request.error = QStringLiteral("give one command at a time");
            return request;
        }
        request.command = found;
        if (*found == InstanceCommand::PinFile) {
            // The file is the next argument and is consumed, so "--pin --quit" pins a file named
            // "--quit"; "--pin" given last or followed by an empty argument is an error.
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                request.error = QStringLiteral("--pin needs the picture file to pin");
                return request;
            }
            request.file = arguments[++i];
        }
    }
    return request;
}

bool isUsableActivationToken(const QByteArray& token) {
    if (token.isEmpty() || token.size() > kMaxTokenLength) return false;
    for (char c : token) {
        // Control characters, space and bytes above 127 are refused, whichever of the two tests
        // catches them for the platform's char signedness.
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

QByteArray instanceRequestLine(const InstanceRequest& request) {
    QByteArray line;
    for (const CommandName& c : kCommands) {
        // Each command has one table entry, and it gives the line's first word.
        if (c.command == request.command) line = c.word;
    }
    // An unusable token is dropped, so the line is plain "show" and the request still goes
    // through.
    if (request.command == InstanceCommand::Show &&
        isUsableActivationToken(request.activationToken))
        line += ' ' + request.activationToken;
    if (request.command == InstanceCommand::PinFile)
        line += ' ' + QUrl::toPercentEncoding(request.file);
    return line + '\n';
}

std::optional<InstanceRequest> parseInstanceRequestLine(const QByteArray& line) {
    // A line over 16384 bytes is refused before any splitting.
    if (line.size() > kMaxInstanceLine) return std::nullopt;
    const QByteArray text = line.endsWith('\n') ? line.chopped(1) : line;
    // The newline is optional here; the first space divides the word from its argument.
    const int space = text.indexOf(' ');
    const QByteArray word = space < 0 ? text : text.left(space);
    for (const CommandName& c : kCommands) {
        if (word != c.word) continue;
        InstanceRequest request{c.command, {}, {}};
        if (c.command == InstanceCommand::PinFile) {
            // A whole path, percent-encoded: no space, no line break, nothing else after it.
            const QByteArray encoded = space < 0 ? QByteArray() : text.mid(space + 1);
            if (encoded.isEmpty() || encoded.contains(' ')) return std::nullopt;
            request.file = QString::fromUtf8(QByteArray::fromPercentEncoding(encoded));
            // An empty decoded path, or one holding a NUL decoded from "%00", is refused.
            if (request.file.isEmpty() || request.file.contains(QChar(0))) return std::nullopt;
            return request;
        }
        if (space < 0) return request;
        // Only Show carries something more, and only a token.
        const QByteArray token = text.mid(space + 1);
        // Any other command with an argument, such as "quit now", is refused, as is a Show with an
        // unusable token.
        if (c.command != InstanceCommand::Show || !isUsableActivationToken(token))
            return std::nullopt;
        request.activationToken = token;
        return request;
    }
    return std::nullopt;
}

QByteArray instanceAnswerLine(const InstanceAnswer& answer) {
    QByteArray text = answer.text.toUtf8();
    // Line breaks become spaces so the answer stays on one line and the client's readLine gets it
    // whole.
    text.replace('\n', ' ');
    text.replace('\r', ' ');
    return (answer.done ? "ok " : "no ") + text + '\n';
}

std::optional<InstanceAnswer> parseInstanceAnswerLine(const QByteArray& line) {
    if (!line.endsWith('\n')) return std::nullopt;  // cut off: the answer did not arrive whole
    const QByteArray text = line.chopped(1);
    // The space after the prefix is required, so "ok\n" is no answer; instanceAnswerLine always
    // writes "ok \n" even when the text is empty.
    const bool done = text.startsWith("ok ");
    if (!done && !text.startsWith("no ")) return std::nullopt;
    return InstanceAnswer{done, QString::fromUtf8(text.mid(3))};
}

QString desktopKey(const QString& waylandDisplay, const QString& x11Display) {
    QString key;
    if (!waylandDisplay.isEmpty()) {
        // A name in the runtime folder ("wayland-1"), or a path to a socket elsewhere.
        const QString name = waylandDisplay.section(u'/', -1);
        key = name.startsWith(QLatin1String("wayland-")) ? name : QStringLiteral("wayland-") + name;
    } else if (!x11Display.isEmpty()) {
        // host:display.screen; the screen is part of the same desktop, "unix" is the local host.
        QString host = x11Display.section(u':', 0, -2);
        QString number = x11Display.section(u':', -1);
        number = number.section(u'.', 0, 0);
        if (host == QLatin1String("unix")) host.clear();
        key = QStringLiteral("x11-") + (host.isEmpty() ? QString() : host + u'-') + number;
    } else {
        return QStringLiteral("none");
    }
    // Other characters, such as '/' or ':' left in a host, become '_', and the key is cut at 64
    // characters.
    for (QChar& c : key) {
        if (!isFileNameChar(c)) c = u'_';
    }
    return key.left(64);
}

}  // namespace tessarin
