#pragma once

#include <bitset>
#include <cstdint>

#include "platform/key_state.h"

namespace tessarin {

// A key state for tests: press() and release() change the keyboard, refresh() takes the
// snapshot that isDown() answers from, as the real implementations do.
class FakeKeyState final : public KeyState {
  public:
    void press(std::uint16_t virtualKey) { live_.set(virtualKey); }
    void release(std::uint16_t virtualKey) { live_.reset(virtualKey); }
    void releaseAll() { live_.reset(); }

    void refresh() override {
        snapshot_ = live_;
        ++refreshCount_;
    }
    bool isDown(std::uint16_t virtualKey) const override { return snapshot_.test(virtualKey); }

    int refreshCount() const { return refreshCount_; }

  private:
    std::bitset<0x10000> live_;
    std::bitset<0x10000> snapshot_;
    int refreshCount_ = 0;
};

}  // namespace tessarin
