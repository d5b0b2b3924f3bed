#include "platform/windows/windows_key_state.h"

#include "platform/windows/win32.h"

namespace tessarin {

// The high bit of the result (a negative SHORT) means held; the low toggle bit is ignored.
bool WindowsKeyState::isDown(std::uint16_t virtualKey) const {
    return GetKeyState(virtualKey) < 0;
}

}  // namespace tessarin
