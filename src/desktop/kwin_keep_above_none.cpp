// A Qt without D-Bus (Windows): there is no KWin to ask.
#include "desktop/kwin_keep_above.h"

namespace tessarin {

KWinKeepAbove::KWinKeepAbove(const QString& appId, QObject* parent)
    : QObject(parent), appId_(appId) {}
KWinKeepAbove::~KWinKeepAbove() = default;
void KWinKeepAbove::start() {
    Q_EMIT finished(false);
}
QString KWinKeepAbove::script(qint64, const QString&) {
    return {};
}

}  // namespace tessarin
