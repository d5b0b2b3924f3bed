#include "desktop/kwin_keep_above.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

namespace tessarin {

namespace {
const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kScripting = QStringLiteral("org.kde.kwin.Scripting");
constexpr int kCallTimeoutMs = 5000;

QDBusMessage scripting(const QString& method, const QVariantList& args) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting, method);
    call.setArguments(args);
    return call;
}
}  // namespace

KWinKeepAbove::KWinKeepAbove(const QString& appId, QObject* parent)
    : QObject(parent), appId_(appId), plugin_(QStringLiteral("tessarin-keep-above")) {}

KWinKeepAbove::~KWinKeepAbove() {
    if (!file_.isEmpty()) QFile::remove(file_);
    if (loaded_) {
        QDBusConnection::sessionBus().call(scripting(QStringLiteral("unloadScript"), {plugin_}),
                                           QDBus::NoBlock);
    }
}

QString KWinKeepAbove::script(qint64 pid, const QString& appId) {
    // KWin 5 names its windows clients; KWin 6 windows.
    QString id = appId;
    id.remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
    return QStringLiteral(
               "// Loaded by Tessarin: keeps its own windows above other windows, and gives the\n"
               "// keyboard to its window when it turns full screen (capture mode, asked for\n"
               "// from a shortcut while another program had the keyboard).\n"
               "(function () {\n"
               "    function activate(w) {\n"
               "        if (\"activeWindow\" in workspace) workspace.activeWindow = w;\n"
               "        else workspace.activeClient = w;\n"
               "    }\n"
               "    function keep(w) {\n"
               "        if (!w || w.pid !== %1 || (w.desktopFileName !== \"%2\" &&\n"
               "                                   w.resourceClass !== \"%2\") ||\n"
               "            !(w.normalWindow || w.dialog)) {\n"
               "            return;\n"
               "        }\n"
               "        w.keepAbove = true;\n"
               "        w.fullScreenChanged.connect(function () {\n"
               "            if (w.fullScreen) activate(w);\n"
               "        });\n"
               "    }\n"
               "    var all = workspace.windowList ? workspace.windowList()"
               " : workspace.clientList();\n"
               "    for (var i = 0; i < all.length; ++i) keep(all[i]);\n"
               "    (workspace.windowAdded || workspace.clientAdded).connect(keep);\n"
               "})();\n")
        .arg(pid)
        .arg(id);
}

void KWinKeepAbove::start() {
    // KWin reads the script from a file: one in the user's own runtime folder.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) return finish(false);
    file_ = QDir(dir).filePath(plugin_ + QStringLiteral(".js"));
    QFile f(file_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(script(QCoreApplication::applicationPid(), appId_).toUtf8()) < 0) {
        return finish(false);
    }
    f.close();
    unloadEarlier();
}

void KWinKeepAbove::unloadEarlier() {
    // A copy of the program that crashed (or ended before KWin read its unload) left its
    // script loaded under the same name: it goes first, and a name that is free loads.
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(
            scripting(QStringLiteral("unloadScript"), {plugin_}), kCallTimeoutMs),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        load();
    });
}

void KWinKeepAbove::load() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto* watcher = new QDBusPendingCallWatcher(
        bus.asyncCall(scripting(QStringLiteral("loadScript"), {file_, plugin_}), kCallTimeoutMs),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<int> id = *w;
        // No KWin on the bus, or a script of this name is there already (-1).
        if (id.isError() || id.value() < 0) return finish(false);
        loaded_ = true;
        scriptId_ = id.value();
        run(0);
    });
}

// The loaded script is run on its own object: KWin's "start" for all loaded scripts did now
// and then not run it when the program started with the session (the windows stayed below
// others), and it would start the scripts of others too. KWin 5 puts the object at /ID, KWin 6
// at /Scripting/ScriptID; where neither answers, the script is unloaded again.
void KWinKeepAbove::run(int path) {
    const QStringList paths = {QStringLiteral("/%1").arg(scriptId_),
                               QStringLiteral("/Scripting/Script%1").arg(scriptId_)};
    if (path >= paths.size()) {
        QDBusConnection::sessionBus().call(scripting(QStringLiteral("unloadScript"), {plugin_}),
                                           QDBus::NoBlock);
        loaded_ = false;
        return finish(false);
    }
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(
            QDBusMessage::createMethodCall(
                kKWin, paths[path], QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run")),
            kCallTimeoutMs),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                if (w->isError()) return run(path + 1);
                finish(true);
            });
}

void KWinKeepAbove::finish(bool running) {
    // KWin has read the file once the script runs.
    if (!file_.isEmpty()) QFile::remove(file_);
    file_.clear();
    Q_EMIT finished(running);
}

}  // namespace tessarin
