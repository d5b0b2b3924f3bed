/*
 * Exercises the Windows key state and beep switch against the live session. With nobody typing, a
 * key state from the factory must report no code held. The chord test gives a popup window the
 * focus, injects Ctrl, Alt and G with SendInput, and pumps messages so the thread takes that input
 * before the key state refreshes; it skips where focus or injection does not reach the thread. The
 * beep test turns the beep on, then expects switchSystemBeepOff to turn it off.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/key_state.h"
#include "platform/system_beep.h"
#include "platform/windows/win32.h"
#include "platform/windows/windows_key_state.h"

namespace tessarin {
namespace {

// Nobody types during the test: every code, in the table or not, answers "not held".
TEST(WindowsKeyState, AnswersEveryCodeWithNothingHeld) {
    auto keys = KeyState::create();
    ASSERT_NE(dynamic_cast<WindowsKeyState*>(keys.get()), nullptr);
    keys->refresh();
    for (unsigned code = 0; code <= 0xFF; ++code) {
        EXPECT_FALSE(keys->isDown(static_cast<std::uint16_t>(code))) << "code " << code;
    }
    for (std::uint16_t code : {0x100, 0x147, 0xFFFF}) {
        EXPECT_FALSE(keys->isDown(code)) << "code " << code;
    }
}

void sendKey(WORD virtualKey, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    // A zero flag makes the event a press; KEYEVENTF_KEYUP makes the same event a release.
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}

void pumpMessages() {
    MSG message;
    // Twenty rounds of draining the queue and sleeping 5 ms give the system about 100 ms to
    // deliver focus changes and injected input.
    for (int i = 0; i < 20; ++i) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(5);
    }
}

// GetKeyState follows the input this GUI thread has taken from its queue, which is what a
// timer tick on the GUI thread sees.
TEST(WindowsKeyState, ReportsAChordOnceTheThreadHasTakenItsInput) {
    HWND window = CreateWindowExW(0, L"STATIC", L"keys", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    SetForegroundWindow(window);
    SetFocus(window);
    pumpMessages();
    if (GetForegroundWindow() != window) {
        DestroyWindow(window);
        GTEST_SKIP() << "the test window did not get the keyboard focus";
    }
    constexpr std::array<WORD, 3> chord = {0x11, 0x12, 'G'};
    for (WORD key : chord) sendKey(key, true);
    pumpMessages();
    auto keys = KeyState::create();
    keys->refresh();
    const bool held[] = {keys->isDown(0x11), keys->isDown(0x12), keys->isDown('G')};
    const bool other = keys->isDown('S');
    // The keys go back up in reverse order, G, then Alt, then Ctrl, before any result is checked,
    // so a failing expectation cannot leave the chord held for later tests.
    for (auto it = chord.rbegin(); it != chord.rend(); ++it) sendKey(*it, false);
    pumpMessages();
    if (!held[0] && !held[1] && !held[2]) {
        DestroyWindow(window);
        GTEST_SKIP() << "injected keys did not reach the thread's key state here";
    }
    EXPECT_TRUE(held[0] && held[1] && held[2]) << held[0] << held[1] << held[2];
    EXPECT_FALSE(other);
    keys->refresh();
    EXPECT_FALSE(keys->isDown(0x11) || keys->isDown(0x12) || keys->isDown('G')) << "released";
    DestroyWindow(window);
}

TEST(WindowsSystemBeep, SwitchedOff) {
    BOOL on = FALSE;
    if (!SystemParametersInfoW(SPI_SETBEEP, TRUE, nullptr, 0) ||
        !SystemParametersInfoW(SPI_GETBEEP, 0, &on, 0) || !on) {
        GTEST_SKIP() << "the beep setting cannot be switched on and read back here";
    }
    switchSystemBeepOff();
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETBEEP, 0, &on, 0));
    EXPECT_FALSE(on);
}

}  // namespace
}  // namespace tessarin
