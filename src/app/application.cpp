#include "app/application.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <array>
#include <cstdio>
#include <memory>

#include "app/instance_channel.h"
#include "app/instance_requests.h"
#include "app/interface_language.h"
#include "app/portal_shortcuts.h"
#include "capture/factory/session_capture.h"

#include "dialogs/tform2.h"
#include "dialogs/tform4.h"
#include "main_window/tform1.h"
#include "settings/settings.h"

namespace tessarin {

int runApplication(QApplication& app, InstanceServer* instance) {
    QApplication::setApplicationName(QStringLiteral("Tessarin"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tessarin/icon.png")));
    // The texts follow the desktop's language; every window reads them at its creation.
    const InterfaceLanguage language = chooseInterfaceLanguage(QLocale::system().uiLanguages());
    installTranslations(app, language);
    app.setStyleSheet(interfaceStyleSheet(language));

    // The main window reads the settings at its creation; the other two read what it loaded.
    auto form1 = std::make_unique<TForm1>();
    Form1 = form1.get();
    auto form2 = std::make_unique<TForm2>();
    Form2 = form2.get();
    auto form4 = std::make_unique<TForm4>();
    Form4 = form4.get();

    // `tessarin --capture|--minimise|--quit` from another process acts as the shortcuts do, and
    // a second start brings the tool bar forward.
    if (instance && !instance->listen([](const InstanceRequest& r) {
            return Form1 ? answerInstanceRequest(*Form1, r)
                         : InstanceAnswer{false, QStringLiteral("it is closing")};
        })) {
        std::fprintf(stderr, "tessarin: commands to this program are off: %s\n",
                     qPrintable(instance->problem()));
    }

    // On Wayland the desktop's global-shortcuts portal gives the [Ctrl]+[Alt]+letter shortcuts
    // where it exists; the About window's key monitoring switch stops them with the poll.
    PortalShortcuts portalShortcuts;
    QObject::connect(&portalShortcuts, &PortalShortcuts::activated, Form1, [](int action) {
        if (Form1 && Form1->TtimKeyGet->isActive()) Form1->shortcutAction(action);
    });
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && PortalShortcuts::available()) {
        std::array<QChar, 3> letters;
        for (std::size_t i = 0; i < letters.size(); ++i) letters[i] = QChar(keyCode[i]);
        portalShortcuts.start(letters);
    }

    Form1->show();
    const QByteArray waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    if (chooseSessionCapture(waylandDisplay.toStdString(),
                             QGuiApplication::platformName().toStdString()) ==
        SessionCapture::NeedsWaylandPlatform) {
        std::fprintf(stderr,
                     "tessarin: this is a Wayland session, but the windows use the %s platform: "
                     "capture needs Qt's Wayland platform (QT_QPA_PLATFORM=wayland)\n",
                     qPrintable(QGuiApplication::platformName()));
        auto* box = new QMessageBox(
            QMessageBox::Information, QStringLiteral("Tessarin"),
            QCoreApplication::translate("tessarin::Application",
                                        "Wayland のセッションで画面をキャプチャーするには、"
                                        "Qt の Wayland プラットフォームで起動してください"
                                        "（QT_QPA_PLATFORM=wayland）。"),
            QMessageBox::Ok, Form1);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    const int rc = app.exec();

    Form4 = nullptr;
    form4.reset();
    Form2 = nullptr;
    form2.reset();
    Form1 = nullptr;
    form1.reset();
    return rc;
}

}  // namespace tessarin
