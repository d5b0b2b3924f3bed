// Unix: the requests over a local socket (QLocalServer/QLocalSocket) in the user's runtime
// folder, and the one-program rule by a lock (flock) on a file beside it, which the system
// lets go of when the program ends, however it ends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstring>

#include "instance/instance_channel.h"

namespace tessarin {

namespace {

constexpr int kAnswerWaitMs = 5000;
constexpr int kConnectTryMs = 1000;

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Only a folder of the user's alone keeps another user from putting a socket of their own
// where ours is looked for, or from taking the name first.
QString privateFolderProblem(const QString& folder) {
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return QStringLiteral("there is no private runtime folder (XDG_RUNTIME_DIR)");
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
        return QStringLiteral("the runtime folder %1: %2").arg(folder, systemError(errno));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("the runtime folder %1 is not a folder").arg(folder);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("the runtime folder %1 belongs to another user").arg(folder);
    if ((st.st_mode & 077) != 0) {
        return QStringLiteral("the runtime folder %1 is open to other users (mode %2)")
            .arg(folder, QString::number(st.st_mode & 0777, 8));
    }
    return {};
}

QString lockPathOf(const QString& socketPath) {
    QString path = socketPath;
    path.chop(int(qstrlen(".socket")));
    return path + QStringLiteral(".lock");
}

}  // namespace

InstanceAddress instanceAddressFor(const QString& folder, const QString& desktop) {
    InstanceAddress address;
    address.folder = folder;
    address.desktop = desktop;
    address.problem = privateFolderProblem(folder);
    if (address.problem.isEmpty())
        address.name = QDir(folder).filePath(QStringLiteral("tessarin-%1.socket").arg(desktop));
    return address;
}

InstanceAddress instanceAddress() {
    // Qt makes its own folder (mode 0700) when XDG_RUNTIME_DIR is not set, and gives none when
    // the folder it finds is unfit.
    return instanceAddressFor(
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
        desktopKey(qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("DISPLAY")));
}

InstanceExchange exchangeInstanceLine(const InstanceAddress& address, const QByteArray& line,
                                      int connectWaitMs) {
    InstanceExchange exchange;
    QLocalSocket socket;
    QElapsedTimer connecting;
    connecting.start();
    for (;;) {
        socket.connectToServer(address.name);
        if (socket.waitForConnected(kConnectTryMs)) break;
        if (connecting.elapsed() >= connectWaitMs) {
            const bool absent = socket.error() == QLocalSocket::ServerNotFoundError;
            exchange.error = absent
                                 ? QStringLiteral("nothing listens at %1").arg(address.name)
                                 : QStringLiteral("%1: %2").arg(address.name, socket.errorString());
            return exchange;
        }
        socket.abort();
        QThread::msleep(100);
    }
    exchange.connected = true;
    socket.write(line);
    socket.flush();
    QElapsedTimer waiting;
    waiting.start();
    while (!socket.canReadLine() && socket.bytesAvailable() <= kMaxInstanceLine) {
        const int left = kAnswerWaitMs - int(waiting.elapsed());
        if (left <= 0 || !socket.waitForReadyRead(left)) break;
    }
    exchange.answer = socket.readLine(kMaxInstanceLine + 1);
    return exchange;
}

void prepareCommandLineOutput() {}

struct InstanceServer::Private {
    InstanceAddress address;
    QString problem;
    int lockFd = -1;
    std::unique_ptr<QLocalServer> server;
    Handler handler;

    void accept();
    void read(QLocalSocket* socket);
};

InstanceServer::InstanceServer() : d_(std::make_unique<Private>()) {}

InstanceServer::~InstanceServer() {
    d_->server.reset();  // removes the socket file while the lock is still held
    if (d_->lockFd >= 0) ::close(d_->lockFd);
}

const InstanceAddress& InstanceServer::address() const {
    return d_->address;
}

QString InstanceServer::problem() const {
    return d_->problem;
}

InstanceServer::Claim InstanceServer::claim(const InstanceAddress& address) {
    d_->address = address;
    if (!address.problem.isEmpty()) {
        d_->problem = address.problem;
        return Claim::Unavailable;
    }
    const QByteArray lockPath = QFile::encodeName(lockPathOf(address.name));
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        d_->problem = QStringLiteral("%1: %2").arg(QFile::decodeName(lockPath), systemError(errno));
        return Claim::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Claim::Running;
        d_->problem = QStringLiteral("%1: %2").arg(QFile::decodeName(lockPath), systemError(error));
        return Claim::Unavailable;
    }
    d_->lockFd = fd;
    return Claim::Ours;
}

bool InstanceServer::listen(Handler handler) {
    if (d_->lockFd < 0) return false;
    d_->handler = std::move(handler);
    d_->server = std::make_unique<QLocalServer>();
    d_->server->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(d_->server.get(), &QLocalServer::newConnection, d_->server.get(),
                     [d = d_.get()] { d->accept(); });
    // Holding the lock, a socket file found here is one left by a program that ended.
    QLocalServer::removeServer(d_->address.name);
    if (d_->server->listen(d_->address.name)) return true;
    d_->problem = d_->server->errorString();
    d_->server.reset();
    return false;
}

void InstanceServer::Private::accept() {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket,
                         [this, socket] { read(socket); });
        read(socket);
    }
}

void InstanceServer::Private::read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxInstanceLine) socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(kMaxInstanceLine + 1);
    const std::optional<InstanceRequest> request = parseInstanceRequestLine(line);
    // The handlers answer without running the event loop; the guard costs nothing and keeps a
    // socket gone meanwhile from being written to should one ever do.
    QPointer<QLocalSocket> guard(socket);
    const InstanceAnswer answer =
        request ? handler(*request) : InstanceAnswer{false, QStringLiteral("unknown request")};
    if (!guard) return;
    socket->write(instanceAnswerLine(answer));
    socket->flush();
    socket->disconnectFromServer();
}

}  // namespace tessarin
