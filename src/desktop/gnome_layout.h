#pragma once

namespace tessarin {

// Whether GNOME's compositor scales each monitor's whole picture ("scale-monitor-framebuffer"
// in org.gnome.mutter's experimental-features, which GNOME's fractional scaling turns on): it
// then draws a window of XWayland at scale 1 and enlarges it, not pixel for pixel. False where
// GNOME's settings are not installed, and on Windows.
bool gnomeScalesMonitorFramebuffers();

}  // namespace tessarin
