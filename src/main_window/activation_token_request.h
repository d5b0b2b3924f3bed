#pragma once

#include <QObject>
#include <functional>
#include <string>

namespace tessarin {

// Asks the compositor for a new activation token (newActivationToken) on a pool thread and
// returns at once: `done` runs later on `context`'s thread with the token, empty when there is
// none or the compositor has not answered within timeoutMs. Not run when `context` is gone first.
void requestActivationToken(QObject* context, int timeoutMs,
                            std::function<void(const std::string& token)> done);

}  // namespace tessarin
