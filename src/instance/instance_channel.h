#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "instance/instance_command.h"

namespace tessarin {

// Where the user's running program on this desktop answers requests, or why there is no such
// place. Unix: a socket in the user's runtime folder, which must be the user's alone; Windows:
// a named pipe whose name holds a random key kept in the user's own folder, so that another
// user can neither reach it nor create it first.
struct InstanceAddress {
    QString name;     // the socket's path, or the pipe's name
    QString problem;  // why there is no address (the name is empty then)
    QString folder;   // what it was made from (instanceAddressFor)
    QString desktop;
};

// The address for this user and this desktop (the session's Wayland or X display on Unix, the
// logon session on Windows).
InstanceAddress instanceAddress();
// The address in `folder` (the user's runtime folder on Unix, the folder holding the key on
// Windows) for the desktop `desktop` (letters, digits, '-', '_', '.').
InstanceAddress instanceAddressFor(const QString& folder, const QString& desktop);

// One line to the program answering at `address` and its one line back. Connecting is tried
// again for up to `connectWaitMs` (a program that has just started may not listen yet).
struct InstanceExchange {
    bool connected = false;  // a program of the user's own took the connection
    QByteArray answer;       // what it sent back, up to its newline (empty: nothing)
    QString error;           // why there was no connection, when there was none
};
InstanceExchange exchangeInstanceLine(const InstanceAddress& address, const QByteArray& line,
                                      int connectWaitMs);

// What a request came to: the exit status (0 when the program did what was asked) and the
// line for the user (on stdout when done, else on stderr).
struct InstanceOutcome {
    int status = 1;
    QString message;
};
InstanceOutcome sendInstanceRequest(const InstanceRequest& request, const InstanceAddress& address,
                                    int connectWaitMs = 0);
// Prints the outcome's line with the program's name before it; returns its status.
int printInstanceOutcome(const InstanceOutcome& outcome);
// Lets the lines for the command line reach the console the program was started from (a
// Windows program without a console of its own); nothing to do elsewhere.
void prepareCommandLineOutput();

// One program per user and desktop, and the requests to it. claim() runs before the
// application object exists: it takes the address for this program, or finds that another
// program holds it. listen() then answers requests through the handler, on the GUI thread.
class InstanceServer {
  public:
    enum class Claim { Ours, Running, Unavailable };
    using Handler = std::function<InstanceAnswer(const InstanceRequest&)>;

    InstanceServer();
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    Claim claim(const InstanceAddress& address);
    // The address claimed or found taken (on Windows a new one when another user had taken
    // the old name), and why it is unavailable.
    const InstanceAddress& address() const;
    QString problem() const;
    // After a successful claim: starts answering. False when that fails (problem() says why).
    bool listen(Handler handler);

  private:
    struct Private;
    std::unique_ptr<Private> d_;
};

}  // namespace tessarin
