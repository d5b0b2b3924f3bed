// No GLib here (Windows): no GNOME.
#include "platform/gnome_layout.h"

namespace tessarin {

bool gnomeScalesMonitorFramebuffers() {
    return false;
}

}  // namespace tessarin
