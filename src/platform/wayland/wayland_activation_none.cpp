#include "platform/activation_token.h"

namespace tessarin {

// No Wayland client library in this build.
std::string newActivationToken(int) {
    return {};
}

}  // namespace tessarin
