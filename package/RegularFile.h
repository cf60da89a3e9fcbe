// RegularFile: opening a file only when it is a regular file, without blocking on special files.
//
// A path a user hands in may name a FIFO or a device: opening one for reading could block
// for ever, and reading one gives no length. The file is opened non-blocking, refused unless
// fstat calls it regular, and then switched back to blocking reads and writes.
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace RegularFile {

// Opens path with flags (O_RDONLY, O_RDWR, ...; close-on-exec is added); the descriptor, or -1
// when it cannot be opened (errno says why) or is not a regular file (errno then 0).
inline int Open(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = 0;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace RegularFile
