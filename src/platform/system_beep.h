#pragma once

namespace tessarin {

// Switches the system warning beep off for the rest of the desktop session (Windows: the
// system-wide beep setting, broadcast, not stored in the profile; X11: the keyboard bell at
// 0 percent). It is never switched back on. The result is not reported.
void switchSystemBeepOff();

}  // namespace tessarin
