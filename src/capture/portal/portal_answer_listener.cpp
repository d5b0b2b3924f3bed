#include "capture/portal/portal_answer_listener.h"

#include <sys/stat.h>
#include <QCoreApplication>
#include <QTimer>
#include <QUrl>
#include <cerrno>

#include "capture/portal/portal_file.h"
#include "desktop/portal_request.h"

namespace tessarin {

namespace {
const QString kResponse = QStringLiteral("Response");
// Long enough for a person to answer the desktop's question or dialog.
constexpr int kAbandonedWaitMs = 120000;
// How long a named file that is not there yet is looked for.
constexpr int kMissingTries = 40;
constexpr int kMissingRetryMs = 50;

bool missing(const QString& path) {
    struct stat s {};
    return lstat(path.toLocal8Bit().constData(), &s) != 0 && errno == ENOENT;
}

// A file whose removal is still pending: it is tried once more when the program ends.
class PendingRemoval : public QObject {
  public:
    PendingRemoval(QString path, QObject* parent) : QObject(parent), path_(std::move(path)) {}
    ~PendingRemoval() override { removePortalFile(path_); }
    void tryAgain(int triesLeft) {
        if (removePortalFile(path_) || !missing(path_) || triesLeft <= 0) {
            path_.clear();
            deleteLater();
            return;
        }
        QTimer::singleShot(kMissingRetryMs, this, [this, triesLeft] { tryAgain(triesLeft - 1); });
    }

  private:
    QString path_;
};

}  // namespace

void removeAnsweredPortalFile(const QString& path) {
    if (path.isEmpty() || removePortalFile(path) || !missing(path)) return;
    auto* pending = new PendingRemoval(path, QCoreApplication::instance());
    pending->tryAgain(kMissingTries);
}

PortalAnswerListener::PortalAnswerListener(QDBusConnection bus, const QString& path,
                                           Answered answered)
    : QObject(QCoreApplication::instance()), bus_(std::move(bus)), answered_(std::move(answered)) {
    connectTo(path);
}

PortalAnswerListener::~PortalAnswerListener() {
    disconnectFrom();
}

void PortalAnswerListener::connectTo(const QString& path) {
    path_ = path;
    // Any sender's: the service named here would make Qt wait for the bus to say who owns it.
    bus_.connect(QString(), path_, portal::kRequest, kResponse, this,
                 SLOT(response(uint, QVariantMap, QDBusMessage)));
}

void PortalAnswerListener::disconnectFrom() {
    if (path_.isEmpty()) return;
    bus_.disconnect(QString(), path_, portal::kRequest, kResponse, this,
                    SLOT(response(uint, QVariantMap, QDBusMessage)));
    path_.clear();
}

void PortalAnswerListener::moveTo(const QString& path) {
    if (path == path_) return;
    // Listening on the new path first: an answer there is not missed in between.
    const QString old = path_;
    bus_.connect(QString(), path, portal::kRequest, kResponse, this,
                 SLOT(response(uint, QVariantMap, QDBusMessage)));
    bus_.disconnect(QString(), old, portal::kRequest, kResponse, this,
                    SLOT(response(uint, QVariantMap, QDBusMessage)));
    path_ = path;
}

void PortalAnswerListener::abandon() {
    if (abandoned_ || done_) return;
    abandoned_ = true;
    answered_ = nullptr;
    QTimer::singleShot(kAbandonedWaitMs, this, [this] {
        disconnectFrom();
        deleteLater();
    });
}

void PortalAnswerListener::response(uint code, const QVariantMap& results,
                                    const QDBusMessage& message) {
    if (done_) return;
    // Only the portal's answer counts, on the path still listened to when the bus has said so.
    const QString path = message.path();
    portal::whenSentByPortal(bus_, message.service(), this, [this, code, results, path] {
        if (path == path_) answer(code, results);
    });
}

void PortalAnswerListener::answer(uint code, const QVariantMap& results) {
    if (done_) return;
    done_ = true;
    disconnectFrom();
    deleteLater();
    if (!abandoned_) {
        if (answered_) answered_(code, results);
        return;
    }
    if (code != 0) return;
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    if (uri.isLocalFile()) removeAnsweredPortalFile(uri.toLocalFile());
}

}  // namespace tessarin
