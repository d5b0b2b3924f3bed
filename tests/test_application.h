#pragma once

#include <QApplication>
#include <QByteArray>
#include <QFile>

namespace tessarin::test {

// The one QApplication of a test program, made at its first use. A display scale, when one is
// given at that first call, is set before the application exists (it takes effect only then).
inline QApplication& testApplication(const char* scaleFactor = nullptr) {
    static int argc = 1;
    static char name[] = "tessarin_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [scaleFactor] {
        if (scaleFactor) qputenv("QT_SCALE_FACTOR", QByteArray(scaleFactor));
        return new QApplication(argc, argv);
    }();
    return *app;
}

// One application for the test program, with the program's style sheet applied.
inline QApplication& testApp() {
    QApplication& app = testApplication();
    static const bool styled = [] {
        QFile style(QStringLiteral(":/tessarin/dark.qss"));
        if (style.open(QIODevice::ReadOnly)) {
            qApp->setStyleSheet(QString::fromUtf8(style.readAll()));
        }
        return true;
    }();
    (void)styled;
    return app;
}

}  // namespace tessarin::test
