#pragma once

namespace tessarin {

// Whether a window manager makes a full-screen window cover its screen by itself (X11: one
// that announces itself through _NET_SUPPORTING_WM_CHECK and lists _NET_WM_STATE_FULLSCREEN
// as supported; Windows: always). Without one the program has to size the window itself.
bool windowManagerDoesFullScreen();

}  // namespace tessarin
