// CAtomicFileWriter: temporary file beside the target, written, flushed, renamed.
#include "CAtomicFileWriter.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Puts the bytes into a uniquely named file in the target's own folder, so that the final rename
// swaps the target in one step. The flag ok carries the first failure past the remaining steps to
// the clean-up, and the descriptor is closed on success and failure alike.
bool CAtomicFileWriter::Write(const QString& path, const QByteArray& data, mode_t mode)
{
    const QByteArray target = QFile::encodeName(path);
    if (target.isEmpty())
        return false;
    std::string temp = target.toStdString() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;

    bool ok = ::fchmod(fd, mode) == 0;
    const char* p = data.constData();
    qint64 left = data.size();
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        // A signal may interrupt the call before a byte is written; that is a retry, not an error.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= n;
    }
    // The data is flushed before the rename, otherwise a crash could leave the target's name on an
    // incomplete file.
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.constData()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}
