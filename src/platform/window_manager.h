#pragma once

#include <cstdint>

namespace tessarin {

// Whether a window manager makes a full-screen window cover its screen by itself (X11: one
// that announces itself through _NET_SUPPORTING_WM_CHECK and lists _NET_WM_STATE_FULLSCREEN
// as supported; Windows: always). Without one the program has to size the window itself.
bool windowManagerDoesFullScreen();

// Lets the window manager minimise a window that shows no minimise box, or takes that back.
// X11: adds the minimise function to the window's Motif hints (or removes it), where toolkits
// leave it out along with the box; some managers (mutter) refuse to minimise a window without
// it at the program's own request, others (xfwm4, kwin) show a minimise box while it is there.
// The decorations asked for stay as they are. Does nothing elsewhere.
void allowMinimise(std::uintptr_t nativeWindow, bool allow);

}  // namespace tessarin
