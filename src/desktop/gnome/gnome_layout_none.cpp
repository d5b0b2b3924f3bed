// No GLib here (Windows): no GNOME.
#include "desktop/gnome_layout.h"

namespace tessarin {

bool gnomeScalesMonitorFramebuffers() {
    return false;
}

}  // namespace tessarin
