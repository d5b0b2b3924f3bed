#include "platform/key_state.h"
#include "platform/system_beep.h"

// Placeholder until the platform implementations land.
namespace tessarin {
namespace {
class NoKeys : public KeyState {
public:
    void refresh() override {}
    bool isDown(std::uint16_t) const override { return false; }
};
}  // namespace
std::unique_ptr<KeyState> KeyState::create() { return std::make_unique<NoKeys>(); }
void switchSystemBeepOff() {}
}  // namespace tessarin
