#include "shortcuts/kde_shortcut_keys.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QList>
#include <memory>

namespace tessarin {

namespace {
constexpr const char* kIds[3] = {"capture", "minimise", "quit"};
constexpr const char* kDescriptions[3] = {"Capture mode", "Minimise", "Close"};
// The component the portal files the shortcuts under: its session token (portal_shortcuts.cpp).
const QString kComponent = QStringLiteral("Tessarin");
}  // namespace

KdeShortcutKeys::KdeShortcutKeys(QObject* parent) : QObject(parent) {}

int KdeShortcutKeys::ctrlAltKey(QChar letter) {
    const QChar upper = letter.toUpper();
    const bool usable = (upper >= QLatin1Char('A') && upper <= QLatin1Char('Z')) ||
                        (upper >= QLatin1Char('0') && upper <= QLatin1Char('9'));
    // Qt's key codes of letters and digits are their upper-case characters.
    return usable ? int(Qt::CTRL | Qt::ALT) | upper.unicode() : 0;
}

void KdeShortcutKeys::set(const std::array<QChar, 3>& letters, const std::array<bool, 3>& changed,
                          std::function<void()> done) {
    auto pending = std::make_shared<int>(0);
    auto finish = std::make_shared<std::function<void()>>(std::move(done));
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (std::size_t i = 0; i < 3; ++i) {
        const int key = ctrlAltKey(letters[i]);
        if (!changed[i] || key == 0) continue;
        // KDE 5's setForeignShortcut(actionId, keys): component, action, and their names.
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
            QStringLiteral("org.kde.KGlobalAccel"), QStringLiteral("setForeignShortcut"));
        const QStringList actionId = {kComponent, QString::fromLatin1(kIds[i]), kComponent,
                                      QString::fromLatin1(kDescriptions[i])};
        call << actionId << QVariant::fromValue(QList<int>{key});
        ++*pending;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [pending, finish](QDBusPendingCallWatcher* w) {
                    w->deleteLater();
                    if (--*pending == 0 && *finish) (*finish)();
                });
    }
    if (*pending == 0 && *finish) (*finish)();
}

}  // namespace tessarin
