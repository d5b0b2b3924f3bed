// A Qt without D-Bus (Windows): there is no shortcuts portal to ask.
#include "shortcuts/portal_shortcuts.h"

namespace tessarin {

class PortalShortcuts::Session {};

PortalShortcuts::PortalShortcuts(const QString&, QObject* parent) : QObject(parent) {}
PortalShortcuts::~PortalShortcuts() = default;
void PortalShortcuts::bind(const std::array<QChar, 3>&) {}
PortalShortcuts::Status PortalShortcuts::status() const {
    return Status::NoPortal;
}
std::array<QString, 3> PortalShortcuts::triggers() const {
    return {};
}

}  // namespace tessarin
