/*
 * Sets the keys of the program's three KDE global shortcuts by calling kglobalaccel on the session
 * bus, one asynchronous call for each changed action. A shared progress record counts outstanding
 * calls and runs the caller's callback once, after the last of them settles, with whether all
 * succeeded. When the Plasma 5 method is unknown, the same key is retried with the Plasma 6 method
 * that takes key sequences.
 */
#include "shortcuts/kde_shortcut_keys.h"

#include "shortcuts/kde_key_sequence.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QList>
#include <memory>

namespace tessarin {

namespace {
// Bounds each D-Bus call so that done still runs when the service never answers.
constexpr int kCallTimeoutMs = 5000;
// These ids match the ones the portal session registers, so the same actions are addressed.
constexpr const char* kIds[3] = {"capture", "minimise", "quit"};
constexpr const char* kDescriptions[3] = {"Capture mode", "Minimise", "Close"};
// The component the portal files the shortcuts under: its session token (portal_shortcuts.cpp).
const QString kComponent = QStringLiteral("Tessarin");

QDBusMessage kglobalaccel(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.kde.kglobalaccel"),
                                          QStringLiteral("/kglobalaccel"),
                                          QStringLiteral("org.kde.KGlobalAccel"), method);
}

void registerKeySequence() {
    // The static initializer runs once per process; the types must be registered before a
    // KdeKeySequence list can be marshalled.
    static const bool registered = [] {
        qDBusRegisterMetaType<KdeKeySequence>();
        qDBusRegisterMetaType<QList<KdeKeySequence>>();
        return true;
    }();
    (void)registered;
}
}  // namespace

KdeShortcutKeys::KdeShortcutKeys(QObject* parent) : QObject(parent) {}

int KdeShortcutKeys::ctrlAltKey(QChar letter) {
    // Only ASCII letters and digits pass: 'g' becomes 'G' (0x47), giving CTRL|ALT|0x47; any other
    // character gives 0.
    const QChar upper = letter.toUpper();
    const bool usable = (upper >= QLatin1Char('A') && upper <= QLatin1Char('Z')) ||
                        (upper >= QLatin1Char('0') && upper <= QLatin1Char('9'));
    // Qt's key codes of letters and digits are their upper-case characters.
    return usable ? int(Qt::CTRL | Qt::ALT) | upper.unicode() : 0;
}

void KdeShortcutKeys::set(const std::array<QChar, 3>& letters, const std::array<bool, 3>& changed,
                          std::function<void(bool)> done) {
    registerKeySequence();
    struct Progress {
        int pending = 0;
        bool allSet = true;
        std::function<void(bool)> done;
    };
    // Held by every reply handler, so the record lives until the last call has settled.
    auto progress = std::make_shared<Progress>();
    progress->done = std::move(done);
    const auto settled = [progress](bool set) {
        progress->allSet = progress->allSet && set;
        // The pending count is raised in the loop before any reply can arrive through the event
        // loop, so it cannot reach zero early.
        if (--progress->pending == 0 && progress->done) progress->done(progress->allSet);
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (std::size_t i = 0; i < 3; ++i) {
        const int key = ctrlAltKey(letters[i]);
        // Skipped actions are not counted, so they do not hold back done.
        if (!changed[i] || key == 0) continue;
        // The action: component, action, and their names.
        const QStringList actionId = {kComponent, QString::fromLatin1(kIds[i]), kComponent,
                                      QString::fromLatin1(kDescriptions[i])};
        ++progress->pending;
        QDBusMessage call = kglobalaccel(QStringLiteral("setForeignShortcut"));
        call << actionId << QVariant::fromValue(QList<int>{key});
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), this);
        connect(
            watcher, &QDBusPendingCallWatcher::finished, this,
            [this, actionId, key, settled](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                if (!w->isError()) return settled(true);
                // Any error other than an unknown method (no service, a refusal, a timeout)
                // settles as a failure without a retry.
                if (w->error().type() != QDBusError::UnknownMethod) return settled(false);
                // Plasma 6 has only the key sequences' call.
                QDBusMessage keys = kglobalaccel(QStringLiteral("setForeignShortcutKeys"));
                keys << actionId
                     << QVariant::fromValue(QList<KdeKeySequence>{KdeKeySequence{{key, 0, 0, 0}}});
                auto* next = new QDBusPendingCallWatcher(
                    QDBusConnection::sessionBus().asyncCall(keys, kCallTimeoutMs), this);
                connect(next, &QDBusPendingCallWatcher::finished, this,
                        [settled](QDBusPendingCallWatcher* n) {
                            n->deleteLater();
                            settled(!n->isError());
                        });
            });
    }
    // With nothing to set, done runs at once with true, before set returns.
    if (progress->pending == 0 && progress->done) progress->done(true);
}

}  // namespace tessarin
