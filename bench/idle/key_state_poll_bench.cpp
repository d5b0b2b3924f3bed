// The shortcut poll's own work at every 20 ms tick: one refresh() and five isDown() (Ctrl, Alt
// and the three letters). Prints the time per tick, the share of one core at 50 ticks a second
// against the idle budget of 0.3 %, and how many heap allocations the ticks made. On X11 our
// own code allocates nothing; Xlib and xcb allocate and free a few small blocks for every reply
// of the server, which no X client can avoid.
#include <cstdio>
#include <cstdlib>

#include "platform/key_state.h"
#include "tick_measure.h"

int main(int argc, char** argv) {
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 20000;
    if (std::getenv("DISPLAY") == nullptr) {
        std::printf("no DISPLAY: run under an X server (tests/with-xvfb.sh -- %s)\n", argv[0]);
        return 1;
    }
    auto keys = tessarin::KeyState::create();
    long held = 0;
    tessarin::bench::measureTicks("key state poll", ticks, [&] {
        keys->refresh();
        held += keys->isDown(0x11) + keys->isDown(0x12) + keys->isDown('G') + keys->isDown('S') +
                keys->isDown('X');
    });
    std::printf("keys seen held: %ld\n", held);
    return 0;
}
