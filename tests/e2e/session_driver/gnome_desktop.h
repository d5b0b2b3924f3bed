#pragma once

#include <QDBusConnection>

#include "desktop.h"

// GNOME Shell: input and the clipboard through one org.gnome.Mutter.RemoteDesktop session kept
// for the whole run, reference screenshots through org.gnome.Shell.Screenshot, the window list
// through org.gnome.Shell.Introspect. Shell allows the last two only to the owners of certain
// bus names; the driver takes those names (the session's portal list leaves out the gtk portal
// whose name it takes).
class GnomeDesktop : public Desktop {
  public:
    explicit GnomeDesktop(QDBusConnection bus);
    QString start() override;
    QString keys(const QVector<int>& codes) override;
    QString pointer(int x, int y, int button) override;
    QString screenshot(const QString& path) override;
    QString clipboard(const QString& mimeType, QByteArray& data) override;
    QString windows(QString& list) override;

  private:
    QString session(const QString& method, const QVariantList& args);

    QDBusConnection bus_;
    QString sessionPath_;
};
