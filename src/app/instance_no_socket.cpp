// A build whose Qt has no Network module (the mingw-w64 cross-build's Qt): the program starts
// as usual, and a command says that this build cannot reach the running program.
#include <cstdio>

#include "app/instance_server.h"

namespace tessarin {

int sendInstanceCommand(InstanceCommand, const QString&) {
    std::fprintf(stderr, "tessarin: this build cannot send commands to a running Tessarin\n");
    return 1;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), server_(nullptr) {}
InstanceServer::~InstanceServer() = default;
bool InstanceServer::listen(const QString&) {
    return false;
}
QString InstanceServer::fullServerName() const {
    return {};
}
void InstanceServer::accept() {}
void InstanceServer::read(QLocalSocket*) {}

}  // namespace tessarin
