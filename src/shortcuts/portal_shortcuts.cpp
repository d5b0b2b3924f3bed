#include "shortcuts/portal_shortcuts.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QList>
#include <QVariantMap>

#include "desktop/portal_request.h"

namespace {
// One entry of the shortcut lists: a(sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}
}  // namespace
Q_DECLARE_METATYPE(PortalShortcut)

namespace tessarin {

namespace {
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
constexpr const char* kIds[3] = {"capture", "minimise", "quit"};
constexpr const char* kDescriptions[3] = {"Capture mode", "Minimise", "Close"};
// The session's token is the same at every start: KDE files the shortcuts under it (its
// component name), so they keep their place in its settings and what the user set there.
const QString kSessionToken = QStringLiteral("Tessarin");
}  // namespace

using namespace portal;
using Status = PortalShortcuts::Status;

// The portal's session and the one conversation that may be under way, on one D-Bus connection.
class PortalShortcuts::Session : public QObject {
    Q_OBJECT
  public:
    Session(QDBusConnection bus, PortalShortcuts* owner);
    ~Session() override;
    void bind(const std::array<QChar, 3>& letters);
    Status status() const { return status_; }
    std::array<QString, 3> triggers() const { return triggers_; }

  private Q_SLOTS:
    // Any sender's signals: the portal's own are handled once the bus has said it is the
    // portal (whenSentByPortal), the Responses only while their request is still awaited.
    void sessionCreated(uint code, const QVariantMap& results, const QDBusMessage& message);
    void shortcutsBound(uint code, const QVariantMap& results, const QDBusMessage& message);
    void shortcutActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                           const QVariantMap& options, const QDBusMessage& message);

  private:
    void onSessionCreated(uint code, const QVariantMap& results);
    void onShortcutsBound(uint code, const QVariantMap& results);
    void onActivated(const QDBusObjectPath& session, const QString& id);
    // Runs `handle` when the Response came from the portal and its request is still awaited.
    void whenAwaitedResponse(const QDBusMessage& message, std::function<void()> handle);
    void createSession();
    void bindShortcuts();
    // Sends a request whose answer comes as a Response signal on the request object, listened
    // for before the call so that an early answer is not lost.
    void request(QDBusMessage call, const QString& token, const char* slot);
    void forgetResponse();
    QList<PortalShortcut> wantedShortcuts() const;
    // The desktop's list of bound shortcuts; false when it does not name all three.
    bool readShortcuts(const QVariantMap& results);
    void finish(Status status);

    QDBusConnection bus_;
    PortalShortcuts* owner_;
    std::array<QChar, 3> letters_{};
    bool listening_ = false;
    bool busy_ = false;
    bool bindAgain_ = false;  // letters changed while a conversation was under way
    QString requestPath_;
    const char* responseSlot_ = nullptr;
    QString session_;
    Status status_ = Status::Idle;
    std::array<QString, 3> triggers_;
};

static QDBusConnection busNamed(const QString& name) {
    return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(name);
}

PortalShortcuts::PortalShortcuts(const QString& busName, QObject* parent)
    : QObject(parent), session_(std::make_unique<Session>(busNamed(busName), this)) {}

PortalShortcuts::~PortalShortcuts() = default;

void PortalShortcuts::bind(const std::array<QChar, 3>& letters) {
    session_->bind(letters);
}

PortalShortcuts::Status PortalShortcuts::status() const {
    return session_->status();
}

std::array<QString, 3> PortalShortcuts::triggers() const {
    return session_->triggers();
}

PortalShortcuts::Session::Session(QDBusConnection bus, PortalShortcuts* owner)
    : bus_(std::move(bus)), owner_(owner) {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    // QtDBus finds the Activated slot's parameter types by name: a name Qt's type system has
    // not met yet makes the connection fail.
    qRegisterMetaType<QDBusObjectPath>();
}

PortalShortcuts::Session::~Session() {
    if (session_.isEmpty()) return;
    // Closing the session gives the shortcuts back to the desktop.
    bus_.call(QDBusMessage::createMethodCall(kService, session_,
                                             QStringLiteral("org.freedesktop.portal.Session"),
                                             QStringLiteral("Close")),
              QDBus::NoBlock);
}

void PortalShortcuts::Session::bind(const std::array<QChar, 3>& letters) {
    letters_ = letters;
    if (busy_) {
        bindAgain_ = true;
        return;
    }
    if (!bus_.isConnected()) {
        finish(Status::NoPortal);
        return;
    }
    if (!listening_) {
        listening_ = bus_.connect(QString(), kPath, kInterface, QStringLiteral("Activated"), this,
                                  SLOT(shortcutActivated(QDBusObjectPath, QString, qulonglong,
                                                         QVariantMap, QDBusMessage)));
    }
    busy_ = true;
    bindAgain_ = false;
    status_ = Status::Asking;
    Q_EMIT owner_->statusChanged();
    if (session_.isEmpty()) {
        createSession();
        return;
    }
    // New letters: the old session goes first, since the new one takes the same token.
    const QDBusMessage close = QDBusMessage::createMethodCall(
        kService, session_, QStringLiteral("org.freedesktop.portal.Session"),
        QStringLiteral("Close"));
    session_.clear();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(close, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        createSession();
    });
}

QList<PortalShortcut> PortalShortcuts::Session::wantedShortcuts() const {
    QList<PortalShortcut> shortcuts;
    for (std::size_t i = 0; i < 3; ++i) {
        QVariantMap properties;
        properties.insert(QStringLiteral("description"), QString::fromLatin1(kDescriptions[i]));
        if (letters_[i].isLetterOrNumber()) {
            properties.insert(QStringLiteral("preferred_trigger"),
                              QStringLiteral("CTRL+ALT+%1").arg(letters_[i].toLower()));
        }
        shortcuts.append({QString::fromLatin1(kIds[i]), properties});
    }
    return shortcuts;
}

void PortalShortcuts::Session::createSession() {
    const QString token = nextToken();
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("session_handle_token"), kSessionToken);
    // KDE Plasma 5.27 binds the shortcuts given here and ignores BindShortcuts' list (it only
    // opens its settings there); other desktops ignore this option.
    options.insert(QStringLiteral("shortcuts"), QVariant::fromValue(wantedShortcuts()));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("CreateSession"));
    call << options;
    request(call, token, SLOT(sessionCreated(uint, QVariantMap, QDBusMessage)));
}

void PortalShortcuts::Session::bindShortcuts() {
    const QString token = nextToken();
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("BindShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(wantedShortcuts())
         << QString() << options;
    request(call, token, SLOT(shortcutsBound(uint, QVariantMap, QDBusMessage)));
}

void PortalShortcuts::Session::request(QDBusMessage call, const QString& token, const char* slot) {
    requestPath_ = requestPath(bus_, token);
    responseSlot_ = slot;
    bus_.connect(QString(), requestPath_, kRequest, QStringLiteral("Response"), this, slot);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> handle = *w;
        if (handle.isError()) {
            // No portal on the bus, no such interface, or it failed: nothing will answer.
            forgetResponse();
            finish(Status::NoPortal);
            return;
        }
        // A portal older than request handles made from the token answers on another path.
        const QString path = handle.value().path();
        if (!responseSlot_ || path == requestPath_) return;
        const char* slot = responseSlot_;
        forgetResponse();
        requestPath_ = path;
        responseSlot_ = slot;
        bus_.connect(QString(), requestPath_, kRequest, QStringLiteral("Response"), this, slot);
    });
}

void PortalShortcuts::Session::forgetResponse() {
    if (responseSlot_) {
        bus_.disconnect(QString(), requestPath_, kRequest, QStringLiteral("Response"), this,
                        responseSlot_);
    }
    responseSlot_ = nullptr;
}

void PortalShortcuts::Session::whenAwaitedResponse(const QDBusMessage& message,
                                                   std::function<void()> handle) {
    const char* slot = responseSlot_;
    const QString path = message.path();
    whenSentByPortal(bus_, message.service(), this, [this, slot, path, handle = std::move(handle)] {
        if (slot && slot == responseSlot_ && path == requestPath_) handle();
    });
}

void PortalShortcuts::Session::sessionCreated(uint code, const QVariantMap& results,
                                              const QDBusMessage& message) {
    whenAwaitedResponse(message, [this, code, results] { onSessionCreated(code, results); });
}

void PortalShortcuts::Session::shortcutsBound(uint code, const QVariantMap& results,
                                              const QDBusMessage& message) {
    whenAwaitedResponse(message, [this, code, results] { onShortcutsBound(code, results); });
}

void PortalShortcuts::Session::onSessionCreated(uint code, const QVariantMap& results) {
    forgetResponse();
    if (code != 0) {
        finish(Status::Refused);
        return;
    }
    session_ = results.value(QStringLiteral("session_handle")).toString();
    if (session_.isEmpty()) {
        finish(Status::NoPortal);
        return;
    }
    // KDE 5.27 has bound them already and lists them; elsewhere BindShortcuts binds them.
    if (readShortcuts(results)) {
        finish(Status::Answered);
        return;
    }
    bindShortcuts();
}

void PortalShortcuts::Session::onShortcutsBound(uint code, const QVariantMap& results) {
    forgetResponse();
    if (code != 0) {
        finish(Status::Refused);
        return;
    }
    readShortcuts(results);
    finish(Status::Answered);
}

bool PortalShortcuts::Session::readShortcuts(const QVariantMap& results) {
    triggers_ = {};
    const QVariant list = results.value(QStringLiteral("shortcuts"));
    if (!list.canConvert<QDBusArgument>()) return false;
    const QDBusArgument argument = list.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(sa{sv})")) return false;
    QList<PortalShortcut> shortcuts;
    argument >> shortcuts;
    int named = 0;
    for (const PortalShortcut& shortcut : shortcuts) {
        for (std::size_t i = 0; i < 3; ++i) {
            if (shortcut.id != QLatin1String(kIds[i])) continue;
            ++named;
            triggers_[i] =
                shortcut.properties.value(QStringLiteral("trigger_description")).toString();
        }
    }
    return named == 3;
}

void PortalShortcuts::Session::finish(Status status) {
    busy_ = false;
    status_ = status;
    if (status != Status::Answered) triggers_ = {};
    Q_EMIT owner_->statusChanged();
    if (bindAgain_) bind(letters_);
}

void PortalShortcuts::Session::shortcutActivated(const QDBusObjectPath& session, const QString& id,
                                                 qulonglong, const QVariantMap&,
                                                 const QDBusMessage& message) {
    whenSentByPortal(bus_, message.service(), this,
                     [this, session, id] { onActivated(session, id); });
}

void PortalShortcuts::Session::onActivated(const QDBusObjectPath& session, const QString& id) {
    if (session_.isEmpty() || session.path() != session_) return;  // another program's
    for (int i = 0; i < 3; ++i) {
        if (id == QLatin1String(kIds[i])) Q_EMIT owner_->activated(i);
    }
}

}  // namespace tessarin

#include "portal_shortcuts.moc"
