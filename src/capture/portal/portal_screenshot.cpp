#include "capture/portal/portal_screenshot.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QFile>
#include <QUrl>

#include "capture/portal/portal_request.h"

namespace tessarin {

using namespace portal;

namespace {
const QString kScreenshot = QStringLiteral("org.freedesktop.portal.Screenshot");
}  // namespace

PortalScreenshot::PortalScreenshot(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

bool PortalScreenshot::available(QDBusConnection bus) {
    return offers(bus, kScreenshot);
}

bool PortalScreenshot::request() {
    state_ = State::Failed;
    if (!bus_.isConnected()) return false;
    // The answer comes as a signal on a request object whose path we know beforehand: listen
    // first, so an early answer is not lost.
    const QString token = nextToken();
    requestPath_ = portal::requestPath(bus_, token);
    bus_.connect(kService, requestPath_, kRequest, QStringLiteral("Response"), this,
                 SLOT(response(uint, QVariantMap)));

    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kScreenshot, QStringLiteral("Screenshot"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("interactive"), false);
    options.insert(QStringLiteral("modal"), false);
    call << QString() << options;
    const QDBusReply<QDBusObjectPath> handle = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (!handle.isValid()) {
        bus_.disconnect(kService, requestPath_, kRequest, QStringLiteral("Response"), this,
                        SLOT(response(uint, QVariantMap)));
        return false;
    }
    // Older portals answer on a path of their own choosing.
    if (handle.value().path() != requestPath_) {
        bus_.disconnect(kService, requestPath_, kRequest, QStringLiteral("Response"), this,
                        SLOT(response(uint, QVariantMap)));
        requestPath_ = handle.value().path();
        bus_.connect(kService, requestPath_, kRequest, QStringLiteral("Response"), this,
                     SLOT(response(uint, QVariantMap)));
    }
    state_ = State::Waiting;
    return true;
}

void PortalScreenshot::response(uint code, const QVariantMap& results) {
    if (state_ != State::Waiting) return;
    bus_.disconnect(kService, requestPath_, kRequest, QStringLiteral("Response"), this,
                    SLOT(response(uint, QVariantMap)));
    state_ = State::Failed;
    if (code != 0) return;  // 1: the user said no; 2: it failed otherwise
    // Only a local file: the portal writes the picture and hands us its name.
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile()) return;
    QImage picture(uri.toLocalFile());
    if (picture.isNull()) return;
    picture_ = picture.convertToFormat(QImage::Format_RGB32);
    state_ = State::Done;
}

}  // namespace tessarin
