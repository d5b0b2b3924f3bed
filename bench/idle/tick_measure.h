#pragma once

#include <functional>

namespace tessarin::bench {

// Runs `tick` the given number of times and prints the wall and CPU time per tick, its share
// of one core at 50 ticks a second against the idle budget of 0.3 %, and the heap allocations
// per tick (every malloc, calloc and realloc of the process, the libraries' included).
void measureTicks(const char* title, int ticks, const std::function<void()>& tick);

}  // namespace tessarin::bench
