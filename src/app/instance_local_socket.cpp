// The commands over QLocalServer/QLocalSocket (Qt Network).
#include "app/instance_server.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <cstdio>

namespace tessarin {

namespace {
// A command is one short word and a newline; anything longer is not ours.
constexpr qint64 kMaxLine = 64;
constexpr int kAnswerWaitMs = 3000;
}  // namespace

int sendInstanceCommand(InstanceCommand command, const QString& serverName) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(kAnswerWaitMs)) {
        std::fprintf(stderr, "tessarin: no running Tessarin to send this to (%s)\n",
                     qPrintable(socket.errorString()));
        return 1;
    }
    socket.write(instanceCommandWord(command) + '\n');
    socket.flush();
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kAnswerWaitMs)) {
            std::fprintf(stderr, "tessarin: the running Tessarin did not answer\n");
            return 1;
        }
    }
    if (socket.readLine().trimmed() != "ok") {
        std::fprintf(stderr, "tessarin: the running Tessarin refused the command\n");
        return 1;
    }
    return 0;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::accept);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen(const QString& name) {
    // Asked first: with restricted access Qt puts its socket in place by a rename, which would
    // take the name from a running program without an error.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500)) return false;  // another running program owns it
    QLocalServer::removeServer(name);               // left by a program that ended
    return server_->listen(name);
}

QString InstanceServer::fullServerName() const {
    return server_->fullServerName();
}

void InstanceServer::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        read(socket);
    }
}

void InstanceServer::read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxLine) socket->disconnectFromServer();
        return;
    }
    const QByteArray line = socket->readLine(kMaxLine + 1).trimmed();
    const std::optional<InstanceCommand> command = instanceCommandFromWord(line);
    socket->write(command ? "ok\n" : "unknown\n");
    socket->flush();
    socket->disconnectFromServer();
    if (command) Q_EMIT commandReceived(*command);
}

}  // namespace tessarin
