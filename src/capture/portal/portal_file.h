#pragma once

#include <QByteArray>
#include <QString>
#include <ctime>
#include <optional>

namespace tessarin {

// Reads and removes the picture file that the desktop portal wrote for one of our requests
// and named in its answer. Only a file that can be nothing else is touched: a regular file of
// ours with no other name (not a symlink, not hard-linked), last written at or after
// `requestedAt` (the wall-clock time the request was sent). Anything else is left alone and
// gives nothing.
std::optional<QByteArray> takePortalFile(const QString& path, const timespec& requestedAt);

// The wall-clock time now, to pass as requestedAt.
timespec portalRequestTime();

}  // namespace tessarin
