#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QString>

namespace tessarin {

// The picture file that the desktop portal wrote for one of our requests. Its name comes in
// the Response of our own request, sent by the portal's bus name: that answer is what makes
// it ours (the file's time stamp proves nothing: a file server's clock may run behind ours,
// FAT stamps go by 2 s). Only a regular file of this user is read or removed: never what a
// symbolic link leads to, never a FIFO, device or folder (none of them opened, so nothing
// here can hang on them).
struct PortalFile {
    QByteArray bytes;
    dev_t device = 0;
    ino_t inode = 0;
};
struct PortalFileRead {
    enum class Outcome {
        Read,     // `file` holds what is there so far (it may still be being written)
        Missing,  // no such name yet
        Refused,  // not a regular file of ours, or unreadable
    } outcome = Outcome::Refused;
    PortalFile file;
};
PortalFileRead readPortalFile(const QString& path);
// Removes it, while its name still leads to that same file.
void removePortalFile(const QString& path, const PortalFile& file);
// Removes the regular file of ours at `path`, whatever it holds; false when there is none.
bool removePortalFile(const QString& path);

}  // namespace tessarin
