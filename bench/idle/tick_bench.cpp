// The whole 20 ms tick of the main window, TForm1::TtimKeyGetTimer, as the idle program runs
// it: the display lookup, the pointer position (a round trip to the X server), the marker move
// and the key-state poll. The window's own timer is stopped and the tick is called in a loop.
// Prints the time per tick, its share of one core at 50 ticks a second against the idle
// budget of 0.3 %, and the heap allocations per tick (Qt's, Xlib's and xcb's included).
// Run under an X server: tests/with-xvfb.sh -- tick_bench [TICKS]
#include <time.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "main_window/tform1.h"

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
namespace {
unsigned long allocations = 0;
}
extern "C" void* malloc(std::size_t size) {
    ++allocations;
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
    ++allocations;
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* data, std::size_t size) {
    ++allocations;
    return __libc_realloc(data, size);
}

namespace {
double seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr) {
        std::printf("no DISPLAY: run under an X server (tests/with-xvfb.sh -- %s)\n", argv[0]);
        return 1;
    }
    QApplication app(argc, argv);
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 20000;
    tessarin::TForm1 form;
    tessarin::Form1 = &form;
    form.TtimKeyGet->stop();
    form.show();
    QTimer::singleShot(300, &app, &QApplication::quit);
    app.exec();

    form.TtimKeyGetTimer();  // the first round trips may set up connection state
    const unsigned long allocationsBefore = allocations;
    const double wall0 = seconds(CLOCK_MONOTONIC);
    const double cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < ticks; ++i) form.TtimKeyGetTimer();
    const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    const double wall = seconds(CLOCK_MONOTONIC) - wall0;
    const unsigned long made = allocations - allocationsBefore;
    tessarin::Form1 = nullptr;

    const double cpuPerTick = cpu / ticks;
    std::printf("TtimKeyGetTimer ticks: %d\n", ticks);
    std::printf("per tick: %.1f us wall (round trips included), %.1f us CPU in this process\n",
                wall / ticks * 1e6, cpuPerTick * 1e6);
    std::printf("share of one core at 50 ticks/s: %.4f %% (budget 0.3 %%, ratio %.3f)\n",
                cpuPerTick * 50 * 100, cpuPerTick * 50 * 100 / 0.3);
    std::printf("heap allocations: %lu in all, %.2f per tick\n", made,
                static_cast<double>(made) / ticks);
    return 0;
}
