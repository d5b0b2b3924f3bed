#pragma once

#include "platform/key_state.h"

namespace tessarin {

// The key state where the platform offers none (no X display, Wayland without X): no key is
// ever held, so the global shortcuts never act.
class NullKeyState final : public KeyState {
  public:
    void refresh() override {}
    bool isDown(std::uint16_t) const override { return false; }
};

}  // namespace tessarin
