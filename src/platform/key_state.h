#pragma once

#include <cstdint>
#include <memory>

namespace tessarin {

// Answers whether the key with a Windows virtual-key code is held down now, whichever window
// has the focus. refresh() takes one snapshot of the keyboard; isDown() reads that snapshot.
class KeyState {
  public:
    virtual ~KeyState() = default;
    virtual void refresh() = 0;
    virtual bool isDown(std::uint16_t virtualKey) const = 0;

    // The platform's implementation (Windows GetKeyState, X11 XQueryKeymap); one that never
    // reports a key held when the platform offers none (no X display, Wayland).
    static std::unique_ptr<KeyState> create();
};

}  // namespace tessarin
