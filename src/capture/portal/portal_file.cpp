#include "capture/portal/portal_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace tessarin {
namespace {

// Larger than any desktop's PNG; a bound for what is read into memory.
constexpr qint64 kLargestFile = qint64(1) << 31;

bool regularOfOurs(const struct stat& s) {
    return S_ISREG(s.st_mode) && s.st_uid == getuid();
}

}  // namespace

PortalFileRead readPortalFile(const QString& path) {
    PortalFileRead result;
    const QByteArray name = path.toLocal8Bit();
    struct stat named {};
    if (name.isEmpty()) return result;
    if (lstat(name.constData(), &named) != 0) {
        if (errno == ENOENT) result.outcome = PortalFileRead::Outcome::Missing;
        return result;
    }
    if (!regularOfOurs(named)) return result;
    // O_NONBLOCK: a FIFO put in its place after the check above does not hold the thread.
    const int fd = open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) result.outcome = PortalFileRead::Outcome::Missing;
        return result;
    }
    struct stat opened {};
    // The file opened is the one checked (not replaced in between).
    if (fstat(fd, &opened) == 0 && regularOfOurs(opened) && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino && opened.st_size < kLargestFile) {
        PortalFile f{QByteArray(qsizetype(opened.st_size), Qt::Uninitialized), opened.st_dev,
                     opened.st_ino};
        qsizetype got = 0;
        bool failed = false;
        while (got < f.bytes.size()) {
            const ssize_t n = read(fd, f.bytes.data() + got, size_t(f.bytes.size() - got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true;
            if (n <= 0) break;
            got += n;
        }
        if (!failed) {
            // A file still being written may have been cut short meanwhile: what is there.
            f.bytes.truncate(got);
            result.file = std::move(f);
            result.outcome = PortalFileRead::Outcome::Read;
        }
    }
    close(fd);
    return result;
}

void removePortalFile(const QString& path, const PortalFile& file) {
    const QByteArray name = path.toLocal8Bit();
    struct stat now {};
    if (lstat(name.constData(), &now) == 0 && now.st_dev == file.device &&
        now.st_ino == file.inode && regularOfOurs(now))
        unlink(name.constData());
}

bool removePortalFile(const QString& path) {
    const QByteArray name = path.toLocal8Bit();
    struct stat now {};
    if (name.isEmpty() || lstat(name.constData(), &now) != 0 || !regularOfOurs(now)) return false;
    return unlink(name.constData()) == 0;
}

}  // namespace tessarin
