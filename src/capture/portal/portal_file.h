#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QString>
#include <ctime>
#include <optional>

namespace tessarin {

// The picture file that the desktop portal wrote for one of our requests and named in its
// answer. Only a file that can be nothing else is touched: a regular file of ours with no
// other name (not a symlink, not hard-linked), last written at or after `requestedAt` (the
// wall-clock time the request was sent). Anything else is left alone and gives nothing.
struct PortalFile {
    QByteArray bytes;
    dev_t device = 0;
    ino_t inode = 0;
};
std::optional<PortalFile> readPortalFile(const QString& path, const timespec& requestedAt);
// Removes it, while its name still leads to that same file.
void removePortalFile(const QString& path, const PortalFile& file);
// Both: the bytes, and the file gone.
std::optional<QByteArray> takePortalFile(const QString& path, const timespec& requestedAt);

// The wall-clock time now, to pass as requestedAt.
timespec portalRequestTime();

}  // namespace tessarin
