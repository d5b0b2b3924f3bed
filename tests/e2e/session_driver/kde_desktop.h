#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantList>

#include "desktop.h"

struct wl_display;
struct wl_registry;
struct org_kde_kwin_fake_input;

// KWin (Plasma 5.27): input through KWin's fake-input Wayland protocol (offered to any client
// when KWin runs with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1, in the tests only), reference
// screenshots through org.kde.KWin.ScreenShot2 (KWin authorises the driver by the desktop
// entry desktop_session.sh writes for it), the clipboard through wl-paste (KWin offers
// the data-control protocol) and the window list from a KWin script that reports back.
class KdeDesktop : public Desktop {
  public:
    explicit KdeDesktop(QDBusConnection bus);
    ~KdeDesktop() override;
    QString start() override;
    QString keys(const QVector<int>& codes) override;
    QString pointer(int x, int y, int button) override;
    QString screenshot(const QString& path) override;
    // One output's own picture at its pixels (the workspace's is at the largest scale).
    QString screenshotOutput(const QString& path, const QString& output);
    QString clipboard(const QString& mimeType, QByteArray& data) override;
    QString windows(QString& list) override;
    // What the window-list script sends back.
    void report(const QString& text);

  private:
    QString capture(const QString& method, const QVariantList& args, const QString& path);
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
    static void globalRemove(void* data, wl_registry* registry, uint32_t name);

    QDBusConnection bus_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    org_kde_kwin_fake_input* input_ = nullptr;
    bool reported_ = false;
    QString report_;
};
