// A Unix build whose Qt has no Network module: the program starts as usual, one per start, and
// a command says that this build cannot reach the running program.
#include "instance/instance_channel.h"

namespace tessarin {

namespace {
const QString kNoChannel = QStringLiteral("this build cannot talk to a running Tessarin");
}

InstanceAddress instanceAddressFor(const QString&, const QString&) {
    return {QString(), kNoChannel, QString(), QString()};
}

InstanceAddress instanceAddress() {
    return {QString(), kNoChannel, QString(), QString()};
}

InstanceExchange exchangeInstanceLine(const InstanceAddress&, const QByteArray&, int) {
    return {false, {}, kNoChannel};
}

void prepareCommandLineOutput() {}

struct InstanceServer::Private {
    InstanceAddress address{QString(), kNoChannel, QString(), QString()};
};

InstanceServer::InstanceServer() : d_(std::make_unique<Private>()) {}
InstanceServer::~InstanceServer() = default;
InstanceServer::Claim InstanceServer::claim(const InstanceAddress&) {
    return Claim::Unavailable;
}
const InstanceAddress& InstanceServer::address() const {
    return d_->address;
}
QString InstanceServer::problem() const {
    return kNoChannel;
}
bool InstanceServer::listen(Handler) {
    return false;
}

}  // namespace tessarin
