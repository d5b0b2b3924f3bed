/*
 * Drives a KWin Wayland session for the tests. Key and pointer input go through KWin's fake-input
 * protocol. Screenshots come from the ScreenShot2 D-Bus service through a pipe. The clipboard is
 * read by running wl-paste. The window list comes from a temporary KWin script that calls back
 * over D-Bus, reaching report(). start() must succeed before keys() or pointer(), since both use
 * the display and fake-input objects it sets up.
 */
#include "kde_desktop.h"

#include <fcntl.h>
#include <unistd.h>
#include <wayland-client.h>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>
#include <thread>

#include "fake-input-client-protocol.h"

namespace {

// Limit in milliseconds for each blocking D-Bus call and for waiting on wl-paste.
constexpr int kTimeoutMs = 20000;

// Returns "name: message" for an error reply and an empty string otherwise, so callers test
// emptiness for success.
QString errorOf(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ErrorMessage
               ? reply.errorName() + QStringLiteral(": ") + reply.errorMessage()
               : QString();
}

// The script asks KWin for its windows and calls the driver back with one line each.
const char kWindowScript[] = R"(
var lines = "";
var clients = workspace.clientList();
for (var i = 0; i < clients.length; ++i) {
    var c = clients[i];
    if ((!c.normalWindow && !c.dialog) || c.resourceClass == "swaybg") continue;
    var g = c.frameGeometry;
    var flags = [];
    if (c === workspace.activeClient) flags.push("active");
    if (c.fullScreen) flags.push("fullscreen");
    if (c.minimized) flags.push("minimized");
    if (c.keepAbove) flags.push("above");
    lines += (c.desktopFileName || c.resourceClass) + "\t" + c.caption + "\t" + g.x + "," + g.y +
             "," + g.width + "," + g.height + "\t" + flags.join(",") + "\n";
}
callDBus("org.tessarin.SessionDriver", "/", "org.tessarin.SessionDriver", "Report", lines);
)";

}  // namespace

KdeDesktop::KdeDesktop(QDBusConnection bus) : bus_(std::move(bus)) {}

// Releases the Wayland objects in the reverse order start() created them; each may still be null
// if start() stopped early.
KdeDesktop::~KdeDesktop() {
    if (input_) org_kde_kwin_fake_input_destroy(input_);
    if (registry_) wl_registry_destroy(registry_);
    if (display_) wl_display_disconnect(display_);
}

// Binds only the first fake-input global announced, at the offered version capped at 4, the
// version keyboard_key needs.
void KdeDesktop::global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                        uint32_t version) {
    auto* self = static_cast<KdeDesktop*>(data);
    if (QByteArray(interface) == org_kde_kwin_fake_input_interface.name && !self->input_) {
        self->input_ = static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(
            registry, name, &org_kde_kwin_fake_input_interface, version < 4 ? version : 4));
    }
}

void KdeDesktop::globalRemove(void*, wl_registry*, uint32_t) {}

// Returns an empty string on success or the reason it failed.
QString KdeDesktop::start() {
    display_ = wl_display_connect(nullptr);
    if (!display_) return QStringLiteral("no Wayland display");
    static const wl_registry_listener listener = {&KdeDesktop::global, &KdeDesktop::globalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
    // The round trip delivers the registry's globals, so global() has bound input_ before it is
    // checked.
    wl_display_roundtrip(display_);
    if (!input_)
        return QStringLiteral("KWin offers no fake input (KWIN_WAYLAND_NO_PERMISSION_CHECKS=1?)");
    if (org_kde_kwin_fake_input_get_version(input_) < 4)
        return QStringLiteral("KWin's fake input has no keyboard");
    // The round trip after authenticate makes KWin handle it before any input is sent.
    org_kde_kwin_fake_input_authenticate(input_, "tessarin tests", "drives the program");
    wl_display_roundtrip(display_);
    return {};
}

// Presses every key in order, waits, then releases them in reverse: ctrl+alt+g (29, 56, 34) is
// released as 34, 56, 29. Each event gets a round trip so KWin has it before the pause.
QString KdeDesktop::keys(const QVector<int>& codes) {
    for (int code : codes) {
        org_kde_kwin_fake_input_keyboard_key(input_, uint32_t(code), 1);
        wl_display_roundtrip(display_);
        QThread::msleep(30);
    }
    QThread::msleep(60);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
        org_kde_kwin_fake_input_keyboard_key(input_, uint32_t(*it), 0);
        wl_display_roundtrip(display_);
        QThread::msleep(30);
    }
    return {};
}

// Moves to x,y in absolute coordinates converted to wl_fixed; button 0 only moves, otherwise the
// button is pressed and released 60 ms apart.
QString KdeDesktop::pointer(int x, int y, int button) {
    org_kde_kwin_fake_input_pointer_motion_absolute(input_, wl_fixed_from_int(x),
                                                    wl_fixed_from_int(y));
    wl_display_roundtrip(display_);
    QThread::msleep(60);
    if (button == 0) return {};
    org_kde_kwin_fake_input_button(input_, uint32_t(button), 1);
    wl_display_roundtrip(display_);
    QThread::msleep(60);
    org_kde_kwin_fake_input_button(input_, uint32_t(button), 0);
    wl_display_roundtrip(display_);
    return {};
}

QString KdeDesktop::screenshot(const QString& path) {
    return capture(QStringLiteral("CaptureWorkspace"), {}, path);
}

QString KdeDesktop::screenshotOutput(const QString& path, const QString& output) {
    return capture(QStringLiteral("CaptureScreen"), {output}, path);
}

// Calls the ScreenShot2 method with its extra args, native resolution and the pipe's writing end,
// then builds an image from the returned width, height, stride and format.
QString KdeDesktop::capture(const QString& method, const QVariantList& args, const QString& path) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return QStringLiteral("no pipe");
    // KWin writes the pixels into the pipe once it has answered; read them alongside.
    QByteArray pixels;
    // Reads until end of file, which comes only once every writing end is closed; the pixels then
    // hold everything KWin wrote.
    std::thread reader([&] {
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) pixels.append(buffer, int(n));
    });
    QDBusMessage reply;
    {
        // The call holds a copy of the pipe's writing end: it goes before the reading ends.
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
            QStringLiteral("org.kde.KWin.ScreenShot2"), method);
        QVariantMap options;
        options.insert(QStringLiteral("native-resolution"), true);
        call.setArguments(QVariantList(args)
                          << options << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1])));
        ::close(fds[1]);
        reply = bus_.call(call, QDBus::Block, kTimeoutMs);
    }
    // Joining after the block, when the message's copy is gone, lets the reader reach end of file.
    reader.join();
    ::close(fds[0]);
    if (!errorOf(reply).isEmpty()) return errorOf(reply);
    const QVariantMap r = qdbus_cast<QVariantMap>(reply.arguments().value(0));
    const int width = r.value(QStringLiteral("width")).toInt();
    const int height = r.value(QStringLiteral("height")).toInt();
    const int stride = r.value(QStringLiteral("stride")).toInt();
    const auto format = QImage::Format(r.value(QStringLiteral("format")).toInt());
    // The pipe must hold stride times height bytes: for 1920x1080 with stride 7680 that is 8294400
    // bytes.
    if (width <= 0 || height <= 0 || pixels.size() < qsizetype(stride) * height)
        return QStringLiteral("short screenshot: %1 bytes for %2x%3, stride %4")
            .arg(pixels.size())
            .arg(width)
            .arg(height)
            .arg(stride);
    // An empty path only checks that a full picture came back and saves nothing.
    if (path.isEmpty()) return {};
    // The image reads the bytes in place, so pixels must outlive it; the conversion makes its own
    // copy before saving.
    const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), width, height, stride,
                       format);
    return image.convertToFormat(QImage::Format_RGB32).save(path) ? QString()
                                                                  : QStringLiteral("cannot save");
}

QString KdeDesktop::clipboard(const QString& mimeType, QByteArray& data) {
    QProcess paste;
    paste.start(QStringLiteral("wl-paste"),
                {QStringLiteral("--no-newline"), QStringLiteral("-t"), mimeType});
    // On timeout or a non-zero exit the reason is wl-paste's standard error and data is left
    // unchanged.
    if (!paste.waitForFinished(kTimeoutMs) || paste.exitCode() != 0)
        return QStringLiteral("wl-paste: ") + QString::fromLocal8Bit(paste.readAllStandardError());
    data = paste.readAllStandardOutput();
    return {};
}

// Sets the flag that windows() waits for.
void KdeDesktop::report(const QString& text) {
    report_ = text;
    reported_ = true;
}

QString KdeDesktop::windows(QString& list) {
    QTemporaryFile script(QStringLiteral("/tmp/tessarin-windows-XXXXXX.js"));
    if (!script.open()) return QStringLiteral("no script file");
    script.write(kWindowScript);
    script.flush();
    const QString plugin = QStringLiteral("tessarin_windows");
    const QString service = QStringLiteral("org.kde.KWin");
    auto scripting = [&](const QString& method, const QVariantList& args) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, QStringLiteral("/Scripting"),
                                           QStringLiteral("org.kde.kwin.Scripting"), method);
        call.setArguments(args);
        return bus_.call(call, QDBus::Block, kTimeoutMs);
    };
    // Unloads any script left under the same plugin name first, so loading it again is not
    // refused.
    scripting(QStringLiteral("unloadScript"), {plugin});
    const QDBusMessage loaded =
        scripting(QStringLiteral("loadScript"), {script.fileName(), plugin});
    if (!errorOf(loaded).isEmpty()) return errorOf(loaded);
    // Cleared before the script starts, so only this run's report counts.
    reported_ = false;
    const QDBusMessage ran = scripting(QStringLiteral("start"), {});
    // The report is a call to us: let it in while waiting.
    QElapsedTimer clock;
    clock.start();
    // Waits up to 5 seconds, separately from the D-Bus limit.
    while (!reported_ && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Unloads the script before returning, whether or not it reported.
    scripting(QStringLiteral("unloadScript"), {plugin});
    if (!errorOf(ran).isEmpty()) return errorOf(ran);
    if (!reported_) return QStringLiteral("the window script did not report");
    list = report_;
    return {};
}
