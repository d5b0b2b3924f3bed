/*
 * Checks heldShortcuts against a table of held-key sets, using a fake key state built from a fixed
 * set. Each case gives the three action codes and which actions should count as held. The table
 * shows that Control and Alt must both be down with the letter, and that an added Shift still
 * matches. Code 0 never matches, and a letter shared by two actions fires both.
 */
#include "shortcuts/shortcut_rules.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/key_state.h"

namespace tessarin {
namespace {

// Key state that answers isDown from a fixed set, so the held keys stay the same however often
// they are asked for.
class HeldKeys : public KeyState {
  public:
    explicit HeldKeys(std::set<std::uint16_t> held) : held_(std::move(held)) {}
    void refresh() override {}
    bool isDown(std::uint16_t vk) const override { return held_.count(vk) != 0; }

  private:
    std::set<std::uint16_t> held_;
};

TEST(HeldShortcuts, Table) {
    const std::array<std::uint16_t, 3> gsx = {'G', 'S', 'X'};
    const std::array<std::uint16_t, 3> sameLetter = {'G', 'G', 'X'};
    constexpr std::uint16_t kShift = 0x10;
    struct Case {
        const char* name;
        std::set<std::uint16_t> held;
        std::array<std::uint16_t, 3> codes;
        std::array<bool, 3> want;
    } cases[] = {
        {"Ctrl+Alt+G", {kVkControl, kVkMenu, 'G'}, gsx, {true, false, false}},
        {"Ctrl+G alone", {kVkControl, 'G'}, gsx, {false, false, false}},
        {"Alt+G alone", {kVkMenu, 'G'}, gsx, {false, false, false}},
        {"Shift in addition", {kShift, kVkControl, kVkMenu, 'G'}, gsx, {true, false, false}},
        {"Ctrl+Alt with no letter", {kVkControl, kVkMenu}, gsx, {false, false, false}},
        {"two actions on one letter", {kVkControl, kVkMenu, 'G'}, sameLetter, {true, true, false}},
        {"all three letters", {kVkControl, kVkMenu, 'G', 'S', 'X'}, gsx, {true, true, true}},
        {"code 0 is no key", {kVkControl, kVkMenu}, {0, 0, 0}, {false, false, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(heldShortcuts(HeldKeys(c.held), c.codes), c.want) << c.name;
    }
}

}  // namespace
}  // namespace tessarin
