// GoogleTest before Xlib, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/key_state.h"
#include "platform/system_beep.h"
#include "platform/x11/x_display.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// Runs inside a private Xvfb: keys go down and up through XTEST on the test's own connection,
// and the key state under test reads them through its own.
namespace tessarin {
namespace {

using Codes = std::set<unsigned>;

// Each test gets its own display connection for injecting input through XTEST and a fresh key
// state from the factory; every keycode pressed is recorded so TearDown can release it even after
// a failed assertion.
class X11KeyStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = openXDisplay();
        ASSERT_TRUE(display_) << "no X display";
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display_.get(), &event, &error, &major, &minor));
        keys_ = KeyState::create();
    }

    void TearDown() override { releaseAll(); }

    void pressKeycode(KeyCode keycode) {
        XTestFakeKeyEvent(display_.get(), keycode, True, CurrentTime);
        // XSync waits until the server has processed the fake event, so it has arrived before the
        // key state is next refreshed.
        XSync(display_.get(), False);
        pressed_.push_back(keycode);
    }

    void press(KeySym keysym) {
        // XKeysymToKeycode yields 0 when no keycode carries the symbol in the server's current
        // map.
        const KeyCode keycode = XKeysymToKeycode(display_.get(), keysym);
        ASSERT_NE(keycode, 0) << "no key carries " << XKeysymToString(keysym);
        pressKeycode(keycode);
    }

    void tap(KeySym keysym) {
        press(keysym);
        releaseAll();
    }

    void releaseAll() {
        // Releases the last-pressed key first and clears the record, so a second call, such as
        // TearDown after a test's own release, sends nothing.
        for (auto it = pressed_.rbegin(); it != pressed_.rend(); ++it) {
            XTestFakeKeyEvent(display_.get(), *it, False, CurrentTime);
        }
        pressed_.clear();
        XSync(display_.get(), False);
    }

    // Every 16-bit code the key state reports held after one refresh.
    Codes held() {
        keys_->refresh();
        Codes codes;
        for (unsigned code = 0; code <= 0xFFFF; ++code) {
            if (keys_->isDown(static_cast<std::uint16_t>(code))) codes.insert(code);
        }
        return codes;
    }

    bool numLockOn() {
        Bool on = False;
        XkbGetNamedIndicator(display_.get(), XInternAtom(display_.get(), "Num Lock", False),
                             nullptr, &on, nullptr, nullptr);
        return on;
    }

    XDisplayPtr display_;
    std::unique_ptr<KeyState> keys_;
    std::vector<KeyCode> pressed_;
};

// The whole 16-bit range is compared, so a code with no key (0x07, 0xFF, 0x147) showing up,
// or Shift or AltGr counting as something, fails the case.
TEST_F(X11KeyStateTest, ChordsReportExactlyTheirKeys) {
    struct Case {
        std::string name;
        std::vector<KeySym> keysyms;
        Codes expected;
    };
    // Expected codes are 0x11 for either Ctrl, 0x12 for either Alt, and the letter's upper-case
    // code, such as 0x47 for g; Shift and AltGr (ISO_Level3_Shift) add nothing.
    const std::vector<Case> cases = {
        {"left Ctrl+Alt+G", {XK_Control_L, XK_Alt_L, XK_g}, {0x11, 0x12, 0x47}},
        {"right Ctrl+Alt+S", {XK_Control_R, XK_Alt_R, XK_s}, {0x11, 0x12, 0x53}},
        {"Shift does not disturb", {XK_Shift_L, XK_Control_L, XK_Alt_L, XK_x}, {0x11, 0x12, 0x58}},
        {"Ctrl+G alone", {XK_Control_L, XK_g}, {0x11, 0x47}},
        {"AltGr is not Alt", {XK_Control_L, XK_ISO_Level3_Shift, XK_g}, {0x11, 0x47}},
        {"Shift alone", {XK_Shift_R}, {}},
        {"F1", {XK_F1}, {0x70}},
    };
    // Checked before any press, so a key left down on the server shows up as its own failure
    // rather than inside the first case.
    EXPECT_EQ(held(), Codes{}) << "at rest";
    for (const auto& c : cases) {
        for (KeySym keysym : c.keysyms) press(keysym);
        EXPECT_EQ(held(), c.expected) << c.name;
        releaseAll();
        EXPECT_EQ(held(), Codes{}) << c.name << " released";
    }
}

TEST_F(X11KeyStateTest, EveryKeyOfTheTableAnswersToItsCode) {
    std::vector<std::pair<KeySym, unsigned>> keys;
    // Letter keysyms are lower case but answer to upper-case codes: XK_a + 6 is g, expected as
    // 0x41 + 6 = 0x47.
    for (unsigned i = 0; i < 26; ++i) keys.emplace_back(XK_a + i, 0x41 + i);
    for (unsigned i = 0; i < 10; ++i) keys.emplace_back(XK_0 + i, 0x30 + i);
    for (unsigned i = 0; i < 10; ++i) keys.emplace_back(XK_KP_0 + i, 0x60 + i);
    for (unsigned i = 0; i < 12; ++i) keys.emplace_back(XK_F1 + i, 0x70 + i);
    keys.insert(keys.end(), {{XK_KP_Multiply, 0x6A},
                             {XK_KP_Add, 0x6B},
                             {XK_KP_Subtract, 0x6D},
                             {XK_KP_Decimal, 0x6E},
                             {XK_KP_Divide, 0x6F}});
    for (const auto& [keysym, code] : keys) {
        press(keysym);
        EXPECT_EQ(held(), Codes{code}) << XKeysymToString(keysym);
        releaseAll();
    }
}

TEST_F(X11KeyStateTest, KeypadSevenIsNumpad7WhateverTheNumLockState) {
    // Two rounds with a Num Lock tap between them cover both states, whichever the server starts
    // in, and the second tap leaves Num Lock as it was found.
    for (int round = 0; round < 2; ++round) {
        const bool numLock = numLockOn();
        press(XK_KP_Home);
        EXPECT_EQ(held(), Codes{0x67}) << "NumLock " << (numLock ? "on" : "off");
        releaseAll();
        tap(XK_Num_Lock);
        ASSERT_NE(numLockOn(), numLock) << "NumLock did not toggle";
    }
}

// F13 has no key in Xvfb's keymap; once a key is given it, the next refresh answers to it.
TEST_F(X11KeyStateTest, FollowsAKeyboardMappingChange) {
    int minKeycode = 0, maxKeycode = 0;
    XDisplayKeycodes(display_.get(), &minKeycode, &maxKeycode);
    KeyCode spare = 0;
    // Searches down from the highest keycode for one with no symbol at either level of group 1, so
    // changing it disturbs no key the other tests use.
    for (int keycode = maxKeycode; keycode >= minKeycode && spare == 0; --keycode) {
        if (XkbKeycodeToKeysym(display_.get(), static_cast<KeyCode>(keycode), 0, 0) == NoSymbol &&
            XkbKeycodeToKeysym(display_.get(), static_cast<KeyCode>(keycode), 0, 1) == NoSymbol) {
            spare = static_cast<KeyCode>(keycode);
        }
    }
    ASSERT_NE(spare, 0) << "no unused keycode";

    // Pressed before the change, the spare key must count as nothing, showing that the later 0x7C
    // comes from the new mapping.
    pressKeycode(spare);
    EXPECT_EQ(held(), Codes{}) << "before the change";
    releaseAll();

    KeySym f13 = XK_F13;
    // Gives that one keycode a single symbol, F13, whose code is 0x7C: F1 is 0x70, and 0x70 + 12 =
    // 0x7C.
    XChangeKeyboardMapping(display_.get(), spare, 1, &f13, 1);
    XSync(display_.get(), False);
    pressKeycode(spare);
    EXPECT_EQ(held(), Codes{0x7C}) << "after the change";
    releaseAll();

    KeySym none = NoSymbol;
    // Restores NoSymbol so the spare key is empty again for later tests; the final press is
    // released by TearDown.
    XChangeKeyboardMapping(display_.get(), spare, 1, &none, 1);
    XSync(display_.get(), False);
    pressKeycode(spare);
    EXPECT_EQ(held(), Codes{}) << "after the change was undone";
}

TEST_F(X11KeyStateTest, BeepSwitchSetsTheBellToZeroPercent) {
    // The bell is set to 50 percent and read back first, so a zero afterwards can only come from
    // switchSystemBeepOff.
    XKeyboardControl loud{};
    loud.bell_percent = 50;
    XChangeKeyboardControl(display_.get(), KBBellPercent, &loud);
    XKeyboardState before{};
    XGetKeyboardControl(display_.get(), &before);
    ASSERT_EQ(before.bell_percent, 50);

    switchSystemBeepOff();

    XKeyboardState after{};
    XGetKeyboardControl(display_.get(), &after);
    EXPECT_EQ(after.bell_percent, 0);
}

}  // namespace
}  // namespace tessarin
