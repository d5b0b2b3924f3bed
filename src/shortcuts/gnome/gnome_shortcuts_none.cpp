// No GLib here (Windows): there are no GNOME settings to write.
#include "shortcuts/gnome_shortcuts.h"

namespace tessarin {

std::unique_ptr<GnomeShortcuts> GnomeShortcuts::open() {
    return nullptr;
}

}  // namespace tessarin
