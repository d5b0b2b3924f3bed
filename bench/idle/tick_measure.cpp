/*
 * Counts heap allocations by replacing malloc, calloc and realloc with wrappers that add to one
 * counter and forward to glibc's own routines. measureTicks runs the tick once without measuring
 * it, then times the rest with the monotonic wall clock and the process CPU clock and prints
 * per-tick figures from the difference.
 */
#include "tick_measure.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

// Counts every malloc, calloc and realloc in the process, Xlib's and Qt's included (glibc only).
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
namespace {
unsigned long allocations = 0;
}
// Defining these in the program overrides the C library's versions, so allocations made by any
// library are counted. free is not counted.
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

namespace tessarin::bench {
namespace {

double seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

void measureTicks(const char* title, int ticks, const std::function<void()>& tick) {
    tick();  // the first round trips may set up connection state
    // The snapshot is taken after the warm-up tick, so setup allocations are excluded.
    const unsigned long allocationsBefore = allocations;
    const double wall0 = seconds(CLOCK_MONOTONIC);
    const double cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < ticks; ++i) tick();
    const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    const double wall = seconds(CLOCK_MONOTONIC) - wall0;
    const unsigned long made = allocations - allocationsBefore;

    const double cpuPerTick = cpu / ticks;
    std::printf("%s ticks: %d\n", title, ticks);
    std::printf("per tick: %.1f us wall (round trips included), %.1f us CPU in this process\n",
                wall / ticks * 1e6, cpuPerTick * 1e6);
    // The share is CPU per tick x 50 ticks/s x 100. For example, 20 us per tick gives 0.1 %, which
    // is a ratio of 0.333 to the budget.
    std::printf("share of one core at 50 ticks/s: %.4f %% (budget 0.3 %%, ratio %.3f)\n",
                cpuPerTick * 50 * 100, cpuPerTick * 50 * 100 / 0.3);
    std::printf("heap allocations: %lu in all, %.2f per tick\n", made,
                static_cast<double>(made) / ticks);
}

}  // namespace tessarin::bench
