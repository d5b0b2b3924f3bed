#include "capture/portal/portal_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarin {
namespace {

// The file system stamps files from a coarse clock that may lag the one read at the request by
// a clock tick: a file written right after the request may look a few milliseconds older.
constexpr long kClockSlackNs = 100'000'000;

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

timespec minusSlack(timespec t) {
    t.tv_nsec -= kClockSlackNs;
    if (t.tv_nsec < 0) {
        t.tv_nsec += 1'000'000'000;
        --t.tv_sec;
    }
    return t;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool ours(const struct stat& s, const timespec& requestedAt) {
    return S_ISREG(s.st_mode) && s.st_uid == getuid() && s.st_nlink == 1 &&
           !before(s.st_mtim, minusSlack(requestedAt));
}

}  // namespace

timespec portalRequestTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

std::optional<PortalFile> readPortalFile(const QString& path, const timespec& requestedAt) {
    const QByteArray name = path.toLocal8Bit();
    struct stat named {};
    if (name.isEmpty() || lstat(name.constData(), &named) != 0 || !ours(named, requestedAt))
        return std::nullopt;
    const int fd = open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat opened {};
    std::optional<PortalFile> file;
    // The file opened is the one checked (not replaced in between).
    if (fstat(fd, &opened) == 0 && sameFile(named, opened) && opened.st_size >= 0 &&
        opened.st_size < (qint64(1) << 31)) {
        PortalFile f{QByteArray(qsizetype(opened.st_size), Qt::Uninitialized), opened.st_dev,
                     opened.st_ino};
        qsizetype got = 0;
        while (got < f.bytes.size()) {
            const ssize_t n = read(fd, f.bytes.data() + got, size_t(f.bytes.size() - got));
            if (n <= 0) break;
            got += n;
        }
        if (got == f.bytes.size()) file = std::move(f);
    }
    close(fd);
    return file;
}

void removePortalFile(const QString& path, const PortalFile& file) {
    const QByteArray name = path.toLocal8Bit();
    struct stat now {};
    if (lstat(name.constData(), &now) == 0 && now.st_dev == file.device &&
        now.st_ino == file.inode && S_ISREG(now.st_mode))
        unlink(name.constData());
}

std::optional<QByteArray> takePortalFile(const QString& path, const timespec& requestedAt) {
    std::optional<PortalFile> file = readPortalFile(path, requestedAt);
    if (!file) return std::nullopt;
    removePortalFile(path, *file);
    return std::move(file->bytes);
}

}  // namespace tessarin
