/*
 * Activating a window for the user does nothing on a build without a supported windowing system.
 */
#include "platform/window_activation.h"

namespace tessarin {

void activateWindowForUser(std::uintptr_t) {}

}  // namespace tessarin
