/*
 * Binds three global shortcuts through the desktop portal's GlobalShortcuts interface and reports
 * which one fired by its index. PortalShortcuts forwards to a private Session that runs the
 * portal's two steps: start sends CreateSession, and sessionCreated answers its Response by
 * sending BindShortcuts with [Ctrl]+[Alt] triggers. shortcutsBound then records whether the portal
 * accepted them. Each step listens on the request path of its own token and drops that listener
 * once answered.
 */
#include "app/portal_shortcuts.h"

#include <QDBusConnection>
#include <QVariantMap>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QList>

#include "capture/portal/portal_request.h"

namespace {
// One entry of BindShortcuts' list: a(sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
// Writes the pair as a D-Bus (sa{sv}) structure. The reading operator below mirrors it, and
// qDBusRegisterMetaType needs both.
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
// The same index in kIds, kDescriptions and the letters names one shortcut, and that index is what
// activated reports.
constexpr const char* kIds[3] = {"capture", "minimise", "quit"};
constexpr const char* kDescriptions[3] = {"Capture mode", "Minimise", "Close"};
}  // namespace

using namespace portal;

// The portal's session and its requests, on one D-Bus connection.
class PortalShortcuts::Session : public QObject {
    Q_OBJECT
  public:
    Session(QDBusConnection bus, PortalShortcuts* owner) : bus_(std::move(bus)), owner_(owner) {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
    }
    ~Session() override;
    bool start(const std::array<QChar, 3>& letters);
    bool bound() const { return bound_; }

  private Q_SLOTS:
    void sessionCreated(uint code, const QVariantMap& results);
    void shortcutsBound(uint code, const QVariantMap& results);
    void shortcutActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                           const QVariantMap& options);

  private:
    QString expectResponse(const char* slot);
    void forgetResponse(const char* slot);

    QDBusConnection bus_;
    PortalShortcuts* owner_;
    std::array<QChar, 3> letters_{};
    // Only one request path is held, so one response is awaited at a time; a second expectResponse
    // before the first answer replaces it.
    QString requestPath_;
    QString session_;
    bool bound_ = false;
};

// An empty name selects the session bus; any other name selects a connection already opened under
// that name.
static QDBusConnection busNamed(const QString& name) {
    return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(name);
}

PortalShortcuts::PortalShortcuts(const QString& busName, QObject* parent)
    : QObject(parent), session_(std::make_unique<Session>(busNamed(busName), this)) {}

PortalShortcuts::~PortalShortcuts() = default;

bool PortalShortcuts::available(const QString& busName) {
    return offers(busNamed(busName), kInterface);
}

bool PortalShortcuts::start(const std::array<QChar, 3>& letters) {
    return session_->start(letters);
}

bool PortalShortcuts::bound() const {
    return session_->bound();
}

PortalShortcuts::Session::~Session() {
    // There is nothing to close if no session was ever created. NoBlock keeps destruction from
    // waiting on the bus.
    if (session_.isEmpty()) return;
    // Closing the session gives the shortcuts back to the desktop.
    bus_.call(QDBusMessage::createMethodCall(kService, session_,
                                             QStringLiteral("org.freedesktop.portal.Session"),
                                             QStringLiteral("Close")),
              QDBus::NoBlock);
}

// Subscribes slot to the Response of the request the next call will make. The path is built from
// the bus and a fresh token, and the token is returned to be sent as handle_token.
QString PortalShortcuts::Session::expectResponse(const char* slot) {
    const QString token = nextToken();
    requestPath_ = portal::requestPath(bus_, token);
    bus_.connect(kService, requestPath_, kRequest, QStringLiteral("Response"), this, slot);
    return token;
}

void PortalShortcuts::Session::forgetResponse(const char* slot) {
    bus_.disconnect(kService, requestPath_, kRequest, QStringLiteral("Response"), this, slot);
}

// True only means CreateSession was accepted; the session and the binding arrive later, through
// sessionCreated and shortcutsBound.
bool PortalShortcuts::Session::start(const std::array<QChar, 3>& letters) {
    letters_ = letters;
    if (!bus_.isConnected()) return false;
    bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                 SLOT(shortcutActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    const char* slot = SLOT(sessionCreated(uint, QVariantMap));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), expectResponse(slot));
    options.insert(QStringLiteral("session_handle_token"), nextToken());
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("CreateSession"));
    call << options;
    const QDBusReply<QDBusObjectPath> handle = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    // On failure no Response will come, so its listener is removed.
    if (!handle.isValid()) {
        forgetResponse(slot);
        return false;
    }
    return true;
}

void PortalShortcuts::Session::sessionCreated(uint code, const QVariantMap& results) {
    forgetResponse(SLOT(sessionCreated(uint, QVariantMap)));
    // Any nonzero code leaves session_ empty and bound_ false.
    if (code != 0) return;
    session_ = results.value(QStringLiteral("session_handle")).toString();
    if (session_.isEmpty()) return;

    QList<PortalShortcut> shortcuts;
    for (int i = 0; i < 3; ++i) {
        QVariantMap properties;
        properties.insert(QStringLiteral("description"), QString::fromLatin1(kDescriptions[i]));
        // A character that is neither a letter nor a digit gets no preferred trigger. Example: 'C'
        // gives CTRL+ALT+c.
        if (letters_[i].isLetterOrNumber()) {
            properties.insert(QStringLiteral("preferred_trigger"),
                              QStringLiteral("CTRL+ALT+%1").arg(letters_[i].toLower()));
        }
        shortcuts.append({QString::fromLatin1(kIds[i]), properties});
    }
    const char* slot = SLOT(shortcutsBound(uint, QVariantMap));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), expectResponse(slot));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("BindShortcuts"));
    // The arguments are the session handle, the shortcut list, an empty parent window string and
    // the options.
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(shortcuts)
         << QString() << options;
    bus_.asyncCall(call, kCallTimeoutMs);  // the answer that counts is the Response signal
}

void PortalShortcuts::Session::shortcutsBound(uint code, const QVariantMap&) {
    forgetResponse(SLOT(shortcutsBound(uint, QVariantMap)));
    // bound_ follows the latest BindShortcuts response.
    bound_ = code == 0;
}

void PortalShortcuts::Session::shortcutActivated(const QDBusObjectPath& session, const QString& id,
                                                 qulonglong, const QVariantMap&) {
    // Activated arrives for every session on the interface, so its path is compared with ours.
    // Before a session exists, nothing is emitted, and ids that are not in the table emit nothing.
    if (session_.isEmpty() || session.path() != session_) return;  // another program's
    for (int i = 0; i < 3; ++i) {
        if (id == QLatin1String(kIds[i])) Q_EMIT owner_->activated(i);
    }
}

}  // namespace tessarin

#include "portal_shortcuts.moc"
