#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/key_state.h"
#include "platform/system_beep.h"
#include "platform/window_manager.h"

namespace tessarin {
namespace {

// Without an X display (or under Wayland without X) the factory falls back to a key state
// that never reports a key, the beep switch has nothing to do and no window manager answers.
TEST(PlatformWithoutDisplay, KeysAreNeverHeldAndTheBeepSwitchDoesNothing) {
    ::unsetenv("DISPLAY");
    auto keys = KeyState::create();
    ASSERT_NE(keys, nullptr);
    keys->refresh();
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        ASSERT_FALSE(keys->isDown(static_cast<std::uint16_t>(code))) << "code " << code;
    }
    switchSystemBeepOff();
    EXPECT_FALSE(windowManagerDoesFullScreen());
}

}  // namespace
}  // namespace tessarin
