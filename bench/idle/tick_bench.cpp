// The whole 20 ms tick of the main window, MainWindow::keyPollTick, as the idle program runs
// it (the marker is hidden, so only the key-state poll reaches the X server). The window's own
// timer is stopped and the tick is called in a loop.
// Run under an X server: tests/with-xvfb.sh -- tick_bench [TICKS]
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "main_window/main_window.h"
#include "tick_measure.h"

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr) {
        std::printf("no DISPLAY: run under an X server (tests/with-xvfb.sh -- %s)\n", argv[0]);
        return 1;
    }
    QApplication app(argc, argv);
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 20000;
    tessarin::MainWindow form;
    tessarin::theMainWindow = &form;
    form.keyPollTimer->stop();
    form.show();
    QTimer::singleShot(300, &app, &QApplication::quit);
    app.exec();

    tessarin::bench::measureTicks("keyPollTick", ticks, [&] { form.keyPollTick(); });
    tessarin::theMainWindow = nullptr;
    return 0;
}
