#include "app/application.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/interface_language.h"
#include "desktop/desktop_session.h"
#include "desktop/kwin_keep_above.h"
#include "instance/instance_channel.h"
#include "instance/instance_requests.h"
#include "shortcuts/desktop_shortcuts.h"

#include "dialogs/about_window.h"
#include "dialogs/shortcut_keys_window.h"
#include "main_window/main_window.h"
#include "settings/settings.h"
#include "tessarin_version.h"

namespace tessarin {

int runApplication(QApplication& app, InstanceServer* instance) {
    QApplication::setApplicationName(QStringLiteral("Tessarin"));
    // Ties the windows to the installed desktop entry (the Wayland app id; KDE and GNOME on X11).
    QGuiApplication::setDesktopFileName(QStringLiteral(TESSARIN_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tessarin/icon.png")));
    // The texts follow the desktop's language; every window reads them at its creation.
    const InterfaceLanguage language = chooseInterfaceLanguage(QLocale::system().uiLanguages());
    installTranslations(app, language);
    app.setStyleSheet(interfaceStyleSheet(language));

    // The main window reads the settings at its creation; the other two read what it loaded.
    auto form1 = std::make_unique<MainWindow>();
    theMainWindow = form1.get();
    auto form2 = std::make_unique<AboutWindow>();
    theAboutWindow = form2.get();
    auto form4 = std::make_unique<ShortcutKeysWindow>();
    theShortcutKeysWindow = form4.get();

    // `tessarin --capture|--minimise|--quit` from another process acts as the shortcuts do, and
    // a second start brings the tool bar forward.
    if (instance && !instance->listen([](const InstanceRequest& r) {
            return theMainWindow ? answerInstanceRequest(*theMainWindow, r)
                                 : InstanceAnswer{false, QStringLiteral("it is closing")};
        })) {
        std::fprintf(stderr, "tessarin: commands to this program are off: %s\n",
                     qPrintable(instance->problem()));
    }

    // On Wayland the desktop binds the [Ctrl]+[Alt]+letter shortcuts: through its global-shortcuts
    // portal where it has one (asked once the tool bar is up; the answer comes later), through
    // GNOME's own custom shortcuts when the user asks for them.
    const bool programReadsKeys = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    DesktopShortcuts desktopShortcuts(
        programReadsKeys,
        !programReadsKeys && currentDesktopSession().gnome ? GnomeShortcuts::open() : nullptr);
    theMainWindow->attachDesktopShortcuts(desktopShortcuts);
    theShortcutKeysWindow->attachDesktopShortcuts(desktopShortcuts);

    // KDE Plasma keeps a Wayland window above the others only when KWin is asked to.
    KWinKeepAbove keepAbove(QStringLiteral(TESSARIN_APP_ID));

    theMainWindow->show();
    desktopShortcuts.start();
    QObject::connect(&keepAbove, &KWinKeepAbove::finished, [](bool running) {
        if (!running)
            std::fprintf(stderr, "tessarin: KWin could not be asked to keep the windows above\n");
    });
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
        currentDesktopSession().kde) {
        keepAbove.start();
    }
    const int rc = app.exec();

    theShortcutKeysWindow = nullptr;
    form4.reset();
    theAboutWindow = nullptr;
    form2.reset();
    theMainWindow = nullptr;
    form1.reset();
    return rc;
}

}  // namespace tessarin
