#pragma once

// GIO names a member `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QString>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tessarin {

// Watches the session bus as a monitor (a GIO connection of its own) and counts the calls that
// ask the bus for the owner of one name: how a test sees that Qt looked a name up.
class NameOwnerCalls {
  public:
    explicit NameOwnerCalls(const QString& name) : name_(name.toStdString()) {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (!address) return;
        connection_ = g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!connection_) return;
        g_dbus_connection_add_filter(connection_, &NameOwnerCalls::filter, this, nullptr);
        const gchar* rules[] = {"type='method_call'", nullptr};
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus.Monitoring", "BecomeMonitor", g_variant_new("(^asu)", rules, 0u),
            nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (reply) {
            g_variant_unref(reply);
            monitoring_ = true;
        }
    }
    ~NameOwnerCalls() {
        if (connection_) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
    }
    NameOwnerCalls(const NameOwnerCalls&) = delete;
    NameOwnerCalls& operator=(const NameOwnerCalls&) = delete;

    bool monitoring() const { return monitoring_; }

    // The calls made so far on `bus`: a ping sent now is seen after every call sent before it.
    int countAfterPing(const QDBusConnection& bus) {
        const int before = pings_;
        bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                QStringLiteral("/org/freedesktop/DBus"),
                                                QStringLiteral("org.freedesktop.DBus.Peer"),
                                                QStringLiteral("Ping")),
                 QDBus::NoBlock);
        QDeadlineTimer cap(30000);  // only against a hang
        while (pings_ == before && !cap.hasExpired()) QCoreApplication::processEvents();
        return calls_;
    }

  private:
    // On GIO's worker thread. The monitor's calls are dropped: a monitor may not answer them.
    static GDBusMessage* filter(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                                gpointer data) {
        auto* self = static_cast<NameOwnerCalls*>(data);
        if (!incoming ||
            g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL)
            return message;
        const char* member = g_dbus_message_get_member(message);
        if (member && std::strcmp(member, "Ping") == 0) ++self->pings_;
        GVariant* body = g_dbus_message_get_body(message);
        if (member && std::strcmp(member, "GetNameOwner") == 0 && body &&
            g_variant_is_of_type(body, G_VARIANT_TYPE("(s)"))) {
            const gchar* asked = nullptr;
            g_variant_get(body, "(&s)", &asked);
            if (asked && self->name_ == asked) ++self->calls_;
        }
        g_object_unref(message);
        return nullptr;
    }

    std::string name_;
    GDBusConnection* connection_ = nullptr;
    bool monitoring_ = false;
    std::atomic<int> calls_{0};
    std::atomic<int> pings_{0};
};

}  // namespace tessarin
