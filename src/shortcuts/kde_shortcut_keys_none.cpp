// A Qt without D-Bus (Windows): there is no KDE to ask.
#include "shortcuts/kde_shortcut_keys.h"

namespace tessarin {

KdeShortcutKeys::KdeShortcutKeys(QObject* parent) : QObject(parent) {}

void KdeShortcutKeys::set(const std::array<QChar, 3>&, const std::array<bool, 3>&,
                          std::function<void(bool)> done) {
    if (done) done(false);
}

int KdeShortcutKeys::ctrlAltKey(QChar) {
    return 0;
}

}  // namespace tessarin
