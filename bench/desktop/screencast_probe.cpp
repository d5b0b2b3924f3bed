// Measures the ScreenCast portal as the program could use it instead of the Screenshot portal:
// a session with persist_mode 2 and the restore token of the run before (so the desktop asks
// only the first time), one PipeWire frame, the session closed. Prints, for each run, the time
// from CreateSession to the first frame with pixels, its size and whether a token came back.
//   screencast_probe [RUNS]
// The first run may wait for the desktop's dialog (up to a minute); bench/desktop/run.sh
// answers it.
#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

#include "pipewire_frame.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kCast = QStringLiteral("org.freedesktop.portal.ScreenCast");

// Collects one portal Request's Response signal. code starts at 99 so that a wait ending without
// any signal counts as a failure, because ask accepts only 0.
class Response : public QObject {
    Q_OBJECT
  public Q_SLOTS:
    void response(uint c, const QVariantMap& r) {
        code = c;
        results = r;
        loop.quit();
    }

  public:
    uint code = 99;
    QVariantMap results;
    QEventLoop loop;
};

// Gives each request a distinct handle_token within this process.
int counter = 0;

// Calls a ScreenCast method whose answer comes in a Response signal; waits for it (a probe).
bool ask(const QString& method, QVariantList args, int optionsAt, QVariantMap& results,
         int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The request's object path is predicted from our unique bus name: the leading ':' is dropped
    // and dots become underscores. For example, ":1.42" gives ".../request/1_42/probe1".
    const QString token = QStringLiteral("probe%1").arg(++counter);
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("%1/request/%2/%3").arg(kPath, sender, token);
    Response r;
    // Subscribing before the call means a Response sent right after the method returns is not
    // missed.
    bus.connect(kService, path, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Response"), &r, SLOT(response(uint, QVariantMap)));
    // Each method keeps its options map at a different position: 0 for CreateSession, 1 for
    // SelectSources and 2 for Start.
    QVariantMap options = args[optionsAt].toMap();
    options.insert(QStringLiteral("handle_token"), token);
    args[optionsAt] = options;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kCast, method);
    call.setArguments(args);
    // The method reply only acknowledges the request. The actual results arrive later through the
    // Response signal.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(method), qPrintable(reply.errorMessage()));
        return false;
    }
    // On timeout the loop quits with code still 99, which is reported as "response 99".
    QTimer::singleShot(timeoutMs, &r.loop, &QEventLoop::quit);
    r.loop.exec();
    if (r.code != 0) {
        std::fprintf(stderr, "%s: response %u\n", qPrintable(method), r.code);
        return false;
    }
    results = r.results;
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // A non-numeric argument makes atoi return 0, so no runs happen.
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    QString restoreToken;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        QVariantMap r;
        QVariantMap sessionOptions;
        sessionOptions.insert(QStringLiteral("session_handle_token"),
                              QStringLiteral("probesession%1").arg(run));
        if (!ask(QStringLiteral("CreateSession"), {sessionOptions}, 0, r, 5000)) return 1;
        const QDBusObjectPath session(r.value(QStringLiteral("session_handle")).toString());
        QVariantMap select;
        select.insert(QStringLiteral("types"), 1u);  // monitors
        select.insert(QStringLiteral("multiple"), false);
        select.insert(QStringLiteral("cursor_mode"), 1u);   // hidden
        select.insert(QStringLiteral("persist_mode"), 2u);  // until revoked
        // The first run has no token, so the desktop may show its dialog. Later runs pass back the
        // token received from the run before.
        if (!restoreToken.isEmpty()) select.insert(QStringLiteral("restore_token"), restoreToken);
        if (!ask(QStringLiteral("SelectSources"), {QVariant::fromValue(session), select}, 1, r,
                 5000))
            return 1;
        // The first run gets 60 s to allow for the dialog. Later runs, which restore the previous
        // session, get 10 s.
        if (!ask(QStringLiteral("Start"), {QVariant::fromValue(session), QString(), QVariantMap()},
                 2, r, run == 0 ? 60000 : 10000))
            return 1;
        // Measured after Start has answered, separately from the first-frame time.
        const qint64 started = clock.elapsed();
        // Each Start may return a new token, which is kept for the next run. The token is empty
        // when none came back.
        restoreToken = r.value(QStringLiteral("restore_token")).toString();
        uint node = 0;
        // streams is an array of (node id, properties). Only the first stream is read, and node
        // stays 0 if the array is empty.
        const QDBusArgument streams = r.value(QStringLiteral("streams")).value<QDBusArgument>();
        streams.beginArray();
        if (!streams.atEnd()) {
            QVariantMap props;
            streams.beginStructure();
            streams >> node >> props;
            streams.endStructure();
        }
        QDBusMessage open = QDBusMessage::createMethodCall(kService, kPath, kCast,
                                                           QStringLiteral("OpenPipeWireRemote"));
        open << QVariant::fromValue(session) << QVariantMap();
        const QDBusMessage remote = QDBusConnection::sessionBus().call(open, QDBus::Block, 5000);
        const QDBusUnixFileDescriptor fd =
            remote.arguments().value(0).value<QDBusUnixFileDescriptor>();
        int width = 0, height = 0;
        const bool framed =
            fd.isValid() && pipewire_first_frame(fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 3),
                                                 node, 5000, &width, &height) == 0;
        const qint64 framedAt = clock.elapsed();
        // Each run closes its session, so the next CreateSession starts fresh. The reply is not
        // checked.
        QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(kService, session.path(),
                                           QStringLiteral("org.freedesktop.portal.Session"),
                                           QStringLiteral("Close")),
            QDBus::Block, 5000);
        std::printf(
            "run %d: CreateSession to %s %lld ms (Start answered at %lld ms), %dx%d, "
            "restore token %s\n",
            run + 1, framed ? "first frame" : "no frame (gave up)", framedAt, started, width,
            height, restoreToken.isEmpty() ? "none" : "kept");
        // Flushing makes each run's line appear at once when output is piped.
        std::fflush(stdout);
    }
    return 0;
}

#include "screencast_probe.moc"
