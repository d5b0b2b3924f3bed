#pragma once

#include "platform/key_state.h"

namespace tessarin {

// Key state over user32 GetKeyState. GetKeyState answers from the calling thread's input state
// as of the last message that thread took from its queue; polled from a timer on the GUI thread
// (the timer's own message has just been taken) that is the state the shortcuts want, and it
// follows the keyboard whichever window has the focus. GetAsyncKeyState is deliberately not
// used: the shortcuts keep GetKeyState's view of the keyboard.
class WindowsKeyState final : public KeyState {
  public:
    void refresh() override {}
    bool isDown(std::uint16_t virtualKey) const override;
};

}  // namespace tessarin
