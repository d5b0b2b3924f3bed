#pragma once

#include <string>

namespace tessarin {

// Wayland: a new activation token (xdg-activation-v1) asked for on a connection of our own,
// without an input event, for a running program whose second start brought no token of the
// desktop's. wlroots compositors accept it (sway then focuses the window or marks it urgent, as
// its focus_on_window_activation setting says); GNOME and KDE take it at most as a wish for
// attention. Empty when there is no compositor, it offers no activation, or it does not answer
// within timeoutMs. Waits up to timeoutMs: the main window asks on a pool thread
// (requestActivationToken).
std::string newActivationToken(int timeoutMs);

}  // namespace tessarin
