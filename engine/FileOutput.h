// FileOutput: writing whole files for export and building; every write error is reported.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace FileOutput {

// Writes all size bytes to fd, retrying interrupted and short writes.
inline bool WriteAll(int fd, const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Creates path (truncating an existing file; a new one gets 0666 less the umask) and writes
// size bytes. False when the file cannot be created or a write or the close fails; a file
// created before the failure stays.
inline bool WriteWholeFile(const std::string& path, const void* data, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, data, size);
    return (::close(fd) == 0) && written;
}

}  // namespace FileOutput
