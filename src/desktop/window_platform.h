#pragma once

#include <optional>
#include <string>

namespace tessarin {

// What is known of the session when the program starts, before any window exists.
struct SessionFacts {
    bool wayland = false;             // WAYLAND_DISPLAY is set
    bool xwayland = false;            // DISPLAY is set too: X11 windows go through XWayland
    bool gnome = false;               // XDG_CURRENT_DESKTOP lists GNOME
    bool scaledFramebuffers = false;  // GNOME scales whole monitors (fractional scaling)
};

// Qt's platform for the windows when the user has named none (QT_QPA_PLATFORM), or none to
// leave Qt's own choice (X11 sessions, Windows). On GNOME the tool bar goes through XWayland:
// measured in GNOME Shell 43 (README, bench/toolbar/gnome_look.sh), an X11 window keeps its
// place through capture mode, stays above a maximised window opened after it and gets the
// keyboard in capture mode asked for from a shortcut, with the frozen picture the portal's
// pixel for pixel at scale 1 and 2; a Wayland window keeps its place too, but stays below and
// gets no keyboard from a shortcut. Where GNOME scales whole monitors, XWayland's windows are
// enlarged from scale 1: Wayland there. Elsewhere the windows go to the compositor.
std::optional<std::string> windowPlatform(const SessionFacts& facts);

}  // namespace tessarin
