#include "capture/portal/portal_screenshot.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QFutureWatcher>
#include <QPromise>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "capture/portal/portal_answer_listener.h"
#include "capture/portal/portal_file.h"
#include "desktop/portal_request.h"

namespace tessarin {

using namespace portal;

namespace {
const QString kScreenshot = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kPermissionStore = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
// The call only hands back the request's path; nothing waits on it, so a portal that is
// started by this call on a busy machine gets D-Bus's usual time to answer.
constexpr int kRequestTimeoutMs = 25000;
// How long a picture file that is not there yet, or does not decode yet, is given to be
// written to its end.
constexpr int kPictureTries = 40;
constexpr int kPictureRetryMs = 50;
}  // namespace

PortalScreenshot::PortalScreenshot(QDBusConnection bus, bool interactive, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), interactive_(interactive) {}

PortalScreenshot::~PortalScreenshot() {
    cancel();
}

void PortalScreenshot::listen(const QString& path) {
    requestPath_ = path;
    if (listener_) return listener_->moveTo(path);
    listener_ = new PortalAnswerListener(
        bus_, path, [this](uint code, const QVariantMap& results) { response(code, results); });
}

void PortalScreenshot::stopListening() {
    // An answer that still comes has its file removed, and nothing more.
    if (listener_) listener_->abandon();
    listener_ = nullptr;
}

void PortalScreenshot::request() {
    if (state_ != State::Idle) return;
    state_ = State::Waiting;
    if (!bus_.isConnected()) {
        // Reported through the event loop like every other outcome.
        QMetaObject::invokeMethod(
            this, [this] { finish(State::Failed); }, Qt::QueuedConnection);
        return;
    }
    // The answer comes as a signal on a request object whose path we know beforehand: listen
    // first, so an early answer is not lost.
    const QString token = nextToken();
    listen(requestPath(bus_, token));
    // A portal that goes away (crashed, restarted) never answers.
    portalGone_ =
        new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(portalGone_, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        if (state_ == State::Waiting) finish(State::Failed);
    });

    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kScreenshot, QStringLiteral("Screenshot"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("interactive"), interactive_);
    options.insert(QStringLiteral("modal"), false);
    call << QString() << options;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kRequestTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* w) { handleReturned(w); });
}

void PortalScreenshot::handleReturned(QDBusPendingCallWatcher* call) {
    call->deleteLater();
    if (state_ != State::Waiting) return;
    const QDBusPendingReply<QDBusObjectPath> handle = *call;
    if (handle.isError()) return finish(State::Failed);
    // Older portals answer on a path of their own choosing.
    if (handle.value().path() != requestPath_) {
        stopListening();
        listen(handle.value().path());
    }
}

void PortalScreenshot::cancel() {
    if (state_ != State::Waiting) return;
    const bool unanswered = listener_ != nullptr;
    stopListening();
    // Closes the desktop's question or dialog, if it is still open; no answer is wanted.
    if (unanswered && !requestPath_.isEmpty() && bus_.isConnected()) {
        bus_.send(QDBusMessage::createMethodCall(kService, requestPath_, kRequest,
                                                 QStringLiteral("Close")));
    }
    // A picture being read is not wanted either: its file goes now (a read in a thread of the
    // pool finds it gone or keeps what it had open).
    removeAnsweredPortalFile(pictureFile_);
    pictureFile_.clear();
    state_ = State::Failed;
    finished_ = nullptr;
}

void PortalScreenshot::finish(State state) {
    stopListening();
    requestPath_.clear();
    pictureFile_.clear();
    state_ = state;
    if (finished_) {
        auto finished = std::move(finished_);
        finished_ = nullptr;
        finished();
    }
}

void PortalScreenshot::response(uint code, const QVariantMap& results) {
    listener_ = nullptr;  // it has done its work and goes
    if (state_ != State::Waiting) return;
    answered_ = true;
    // 1: the user cancelled the desktop's dialog (KDE also answers 1 when its screenshot failed).
    if (code == 1 && interactive_) return finish(State::Cancelled);
    if (code != 0) {
        // Whether the desktop refused shows in its permission store, where the portal keeps the
        // user's answer to its question (programs outside a sandbox share the id "").
        stopListening();
        QDBusMessage lookup = QDBusMessage::createMethodCall(
            kPermissionStore, QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"),
            kPermissionStore, QStringLiteral("Lookup"));
        lookup << QStringLiteral("screenshot") << QStringLiteral("screenshot");
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(lookup, kCallTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                &PortalScreenshot::permissionLookedUp);
        return;
    }
    // Only a local file: the portal writes the picture and hands us its name.
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile()) return finish(State::Failed);
    // The portal named this file for our request: it is ours to read and remove, whatever its
    // time stamp says.
    pictureFile_ = uri.toLocalFile();
    takePicture(pictureFile_, kPictureTries);
}

namespace {

// One try at the portal's picture file, away from the GUI thread: read, decoded to 32 bits.
struct DecodedFile {
    enum class Outcome { Picture, NotYet, Failed } outcome = Outcome::Failed;
    QImage picture;
};

}  // namespace

void PortalScreenshot::takePicture(const QString& path, int triesLeft) {
    if (state_ != State::Waiting) return;
    // The decoding of a whole desktop's PNG takes tens of milliseconds: a thread of the pool
    // does it (and removes the file once the picture is handed over), while the event loop
    // goes on. A watcher that goes with this object drops an answer nobody wants.
    auto promise = std::make_shared<QPromise<DecodedFile>>();
    auto* watcher = new QFutureWatcher<DecodedFile>(this);
    connect(watcher, &QFutureWatcherBase::resultReadyAt, this,
            [this, watcher, path, triesLeft](int index) {
                const DecodedFile file = watcher->resultAt(index);
                watcher->disconnect(this);
                watcher->deleteLater();
                if (state_ != State::Waiting) return;
                switch (file.outcome) {
                    case DecodedFile::Outcome::Picture:
                        picture_ = file.picture;
                        return finish(State::Done);
                    case DecodedFile::Outcome::NotYet:
                        // KDE's portal may answer before the file is complete.
                        QTimer::singleShot(kPictureRetryMs, this, [this, path, triesLeft] {
                            takePicture(path, triesLeft - 1);
                        });
                        return;
                    case DecodedFile::Outcome::Failed:
                        return finish(State::Failed);
                }
            });
    watcher->setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, path, lastTry = triesLeft <= 1] {
        promise->start();
        const PortalFileRead file = readPortalFile(path);
        DecodedFile decoded;
        switch (file.outcome) {
            case PortalFileRead::Outcome::Read:
                decoded.picture =
                    QImage::fromData(file.file.bytes).convertToFormat(QImage::Format_RGB32);
                decoded.outcome = !decoded.picture.isNull() ? DecodedFile::Outcome::Picture
                                  : lastTry                 ? DecodedFile::Outcome::Failed
                                                            : DecodedFile::Outcome::NotYet;
                break;
            case PortalFileRead::Outcome::Missing:
                // Named before the file system shows it (a file server, a slow disk).
                decoded.outcome =
                    lastTry ? DecodedFile::Outcome::Failed : DecodedFile::Outcome::NotYet;
                break;
            case PortalFileRead::Outcome::Refused:
                decoded.outcome = DecodedFile::Outcome::Failed;
                break;
        }
        promise->addResult(decoded);
        // Off the way to the picture on screen: the file goes after the picture is handed
        // over, and also when it never decoded.
        if (file.outcome == PortalFileRead::Outcome::Read &&
            decoded.outcome != DecodedFile::Outcome::NotYet)
            removePortalFile(path, file.file);
        promise->finish();
    });
}

void PortalScreenshot::permissionLookedUp(QDBusPendingCallWatcher* call) {
    call->deleteLater();
    if (state_ != State::Waiting) return;
    bool refused = false;
    const QDBusMessage reply = call->reply();
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        const QDBusArgument table = reply.arguments().first().value<QDBusArgument>();
        QMap<QString, QStringList> permissions;
        table >> permissions;
        refused = permissions.value(QString()).contains(QStringLiteral("no"));
    }
    finish(refused ? State::Refused : State::Failed);
}

}  // namespace tessarin
