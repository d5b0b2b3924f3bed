// The shortcut poll's own work at every 20 ms tick: one refresh() and five isDown() (Ctrl, Alt
// and the three letters). Prints the time per tick, the share of one core at 50 ticks a second
// against the idle budget of 0.3 %, and how many heap allocations the ticks made. On X11 our
// own code allocates nothing; Xlib and xcb allocate and free a few small blocks for every reply
// of the server, which no X client can avoid.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/key_state.h"

// Counts every malloc, calloc and realloc in the process, Xlib's included (glibc only).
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
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 20000;
    if (std::getenv("DISPLAY") == nullptr) {
        std::printf("no DISPLAY: run under an X server (tests/with-xvfb.sh -- %s)\n", argv[0]);
        return 1;
    }
    auto keys = tessarin::KeyState::create();
    keys->refresh();  // the first round trip may set up connection state

    int held = 0;
    const unsigned long allocationsBefore = allocations;
    const double wall0 = seconds(CLOCK_MONOTONIC);
    const double cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < ticks; ++i) {
        keys->refresh();
        held += keys->isDown(0x11) + keys->isDown(0x12) + keys->isDown('G') + keys->isDown('S') +
                keys->isDown('X');
    }
    const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    const double wall = seconds(CLOCK_MONOTONIC) - wall0;
    const unsigned long made = allocations - allocationsBefore;

    const double cpuPerTick = cpu / ticks;
    std::printf("ticks: %d (keys seen held: %d)\n", ticks, held);
    std::printf("per tick: %.1f us wall (round trip included), %.1f us CPU in this process\n",
                wall / ticks * 1e6, cpuPerTick * 1e6);
    std::printf("share of one core at 50 ticks/s: %.4f %% (budget 0.3 %%, ratio %.3f)\n",
                cpuPerTick * 50 * 100, cpuPerTick * 50 * 100 / 0.3);
    std::printf("heap allocations: %lu in all, %.2f per tick\n", made,
                static_cast<double>(made) / ticks);
    return 0;
}
