// A Qt without D-Bus (Windows): there is no shortcuts portal to ask.
#include "app/portal_shortcuts.h"

namespace tessarin {

class PortalShortcuts::Session {};

PortalShortcuts::PortalShortcuts(const QString&, QObject* parent) : QObject(parent) {}
PortalShortcuts::~PortalShortcuts() = default;
bool PortalShortcuts::available(const QString&) {
    return false;
}
bool PortalShortcuts::start(const std::array<QChar, 3>&) {
    return false;
}
bool PortalShortcuts::bound() const {
    return false;
}

}  // namespace tessarin
