#include <gtest/gtest.h>

#include "platform/fake_key_state.h"
#include "platform/null_key_state.h"
#include "platform/virtual_keys.h"

namespace tessarin {
namespace {

TEST(NullKeyState, NoKeyIsEverHeld) {
    NullKeyState keys;
    keys.refresh();
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        ASSERT_FALSE(keys.isDown(static_cast<std::uint16_t>(code))) << "code " << code;
    }
}

// The fake answers from its last snapshot, like the real key states: a test that forgets to
// refresh, or reads a chord released since, sees what the program would see.
TEST(FakeKeyState, AnswersFromTheLastRefresh) {
    FakeKeyState keys;
    keys.press(vk::control);
    keys.press(vk::menu);
    keys.press('G');
    EXPECT_FALSE(keys.isDown('G')) << "before the first refresh";

    keys.refresh();
    EXPECT_TRUE(keys.isDown(vk::control));
    EXPECT_TRUE(keys.isDown(vk::menu));
    EXPECT_TRUE(keys.isDown('G'));
    EXPECT_FALSE(keys.isDown('S'));
    EXPECT_FALSE(keys.isDown(0xFFFF));

    keys.release('G');
    EXPECT_TRUE(keys.isDown('G')) << "until the next refresh";
    keys.refresh();
    EXPECT_FALSE(keys.isDown('G'));
    EXPECT_TRUE(keys.isDown(vk::control));

    keys.releaseAll();
    keys.refresh();
    EXPECT_FALSE(keys.isDown(vk::control));
    EXPECT_EQ(keys.refreshCount(), 3);
}

}  // namespace
}  // namespace tessarin
