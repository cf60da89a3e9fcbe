// CAnchoredRemoval: the walk from "/" with O_NOFOLLOW, the content hash, unlinkat.
#include "CAnchoredRemoval.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

using Outcome = CAnchoredRemoval::Outcome;

// A descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Fd& operator=(Fd&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

// What an open failure means for a removal.
Outcome FromErrno(int error)
{
    if (error == ENOENT)
        return Outcome::Missing;
    if (error == ELOOP || error == ENOTDIR)
        return Outcome::Refused;
    return Outcome::Failed;
}

// Opens the folder that holds path, one component at a time without following links; leaf gets
// the last component. On failure the descriptor is -1 and outcome says why.
Fd OpenParent(const QString& path, QByteArray* leaf, Outcome* outcome)
{
    const QByteArray bytes = QFile::encodeName(path);
    QList<QByteArray> parts = bytes.split('/');
    if (!bytes.startsWith('/') || parts.size() < 2) {
        *outcome = Outcome::Failed;
        return Fd();
    }
    *leaf = parts.takeLast();
    if (leaf->isEmpty() || *leaf == "." || *leaf == "..") {
        *outcome = Outcome::Failed;
        return Fd();
    }
    Fd folder(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const QByteArray& part : parts) {
        if (part.isEmpty())
            continue;
        if (part == "." || part == ".." || folder.get() < 0) {
            *outcome = Outcome::Failed;
            return Fd();
        }
        Fd next(::openat(folder.get(), part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) {
            *outcome = FromErrno(errno);
            return Fd();
        }
        folder = std::move(next);
    }
    if (folder.get() < 0)
        *outcome = Outcome::Failed;
    return folder;
}

// OpenParent, then the last component's own status (a link is not followed): the folder is -1
// and outcome says why when either fails.
Fd OpenLeaf(const QString& path, QByteArray* leaf, struct stat* st, Outcome* outcome)
{
    Fd folder = OpenParent(path, leaf, outcome);
    if (folder.get() >= 0 && ::fstatat(folder.get(), leaf->constData(), st, AT_SYMLINK_NOFOLLOW) != 0) {
        *outcome = FromErrno(errno);
        return Fd();
    }
    return folder;
}

// The hash of the regular file leaf in folder; empty with outcome set when it is no such file.
QByteArray HashAt(int folder, const QByteArray& leaf, Outcome* outcome)
{
    Fd file(::openat(folder, leaf.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        *outcome = FromErrno(errno);
        return {};
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *outcome = Outcome::Refused;
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *outcome = Outcome::Failed;
            return {};
        }
        if (got == 0)
            break;
        hash.addData(QByteArrayView(buffer, got));
    }
    return hash.result().toHex();
}

}  // namespace

QByteArray CAnchoredRemoval::ContentHash(const QString& path)
{
    QByteArray leaf;
    Outcome outcome = Outcome::Failed;
    const Fd folder = OpenParent(path, &leaf, &outcome);
    return folder.get() < 0 ? QByteArray() : HashAt(folder.get(), leaf, &outcome);
}

CAnchoredRemoval::Outcome CAnchoredRemoval::RemoveFile(const QString& path, const QByteArray& hash)
{
    QByteArray leaf;
    Outcome outcome = Outcome::Failed;
    struct stat st {};
    const Fd folder = OpenLeaf(path, &leaf, &st, &outcome);
    if (folder.get() < 0)
        return outcome;
    if (!S_ISREG(st.st_mode))
        return Outcome::Refused;
    if (!hash.isEmpty()) {
        const QByteArray now = HashAt(folder.get(), leaf, &outcome);
        if (now.isEmpty())
            return outcome;
        if (now != hash)
            return Outcome::Changed;
    }
    return ::unlinkat(folder.get(), leaf.constData(), 0) == 0 ? Outcome::Removed : FromErrno(errno);
}

CAnchoredRemoval::Outcome CAnchoredRemoval::RemoveEmptyFolder(const QString& path)
{
    QByteArray leaf;
    Outcome outcome = Outcome::Failed;
    struct stat st {};
    const Fd folder = OpenLeaf(path, &leaf, &st, &outcome);
    if (folder.get() < 0)
        return outcome;
    if (!S_ISDIR(st.st_mode))
        return Outcome::Refused;
    return ::unlinkat(folder.get(), leaf.constData(), AT_REMOVEDIR) == 0 ? Outcome::Removed : Outcome::Failed;
}
