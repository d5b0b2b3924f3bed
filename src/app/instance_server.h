#pragma once

#include <QObject>
#include <QString>

#include "app/instance_command.h"

class QLocalServer;
class QLocalSocket;

namespace tessarin {

// Listens for commands from `tessarin --capture|--minimise|--quit` while the program runs.
// Only the user's own processes can connect (the socket's access is the user's alone).
class InstanceServer : public QObject {
    Q_OBJECT
  public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // Starts listening on `name`. A socket left by a program that ended is replaced; one that a
    // running program answers on is left to it (false: commands go to that program).
    bool listen(const QString& name);
    QString fullServerName() const;

  Q_SIGNALS:
    void commandReceived(tessarin::InstanceCommand command);

  private:
    void accept();
    void read(QLocalSocket* socket);

    QLocalServer* server_;
};

}  // namespace tessarin
