// CFileReplacement: temporary beside the target, written, flushed, renamed.
#include "CFileReplacement.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file name may be 255 bytes; the temporary adds 8, so a long name is shortened in it.
constexpr std::size_t kMaxTempStem = 200;

// The random value is cut to 24 bits and printed as six hex digits, so the suffix has a fixed
// length: target "/a/b.bin" with 0x12AB gives "/a/.b.bin.0012ab".
std::string TemporaryName(const std::string& target, unsigned random)
{
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.size() > kMaxTempStem)
        name.resize(kMaxTempStem);
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%06x", random & 0xFFFFFFu);
    return folder + "." + name + suffix;
}

}  // namespace

CFileReplacement::CFileReplacement(std::string target) : m_strTarget(std::move(target)) {}

CFileReplacement::~CFileReplacement() { Discard(); }

bool CFileReplacement::Fail()
{
    // The first failure is kept, so a later one cannot hide its cause. EIO stands in when errno is
    // 0, because Error() uses 0 for no failure.
    if (m_error == 0)
        m_error = errno != 0 ? errno : EIO;
    return false;
}

bool CFileReplacement::Begin(int mode)
{
    // Begin may be called again: a temporary left by an earlier attempt is removed, and the sticky
    // error is cleared here and nowhere else.
    Discard();
    m_error = 0;
    if (m_strTarget.empty() || m_strTarget.back() == '/') {
        m_error = EISDIR;
        return false;
    }
    std::random_device random;
    for (int attempt = 0; attempt < 32; ++attempt) {
        std::string temp = TemporaryName(m_strTarget, random());
        // Created with 0666: the kernel applies the umask, as it would to a new target.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        // O_EXCL makes open fail when the name is taken, even by a symbolic link. Only that case
        // earns another random name; other errors would recur.
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return Fail();
        }
        m_fd = fd;
        m_strTemp = std::move(temp);
        break;
    }
    if (m_fd < 0) {
        m_error = EEXIST;
        return false;
    }
    struct stat st {};
    // With lstat a symbolic link at the target does not count as a regular file, so the mode of
    // the file it points to is not copied.
    if (mode == kKeepMode) {
        if (::lstat(m_strTarget.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(m_fd, st.st_mode & 07777) != 0)
            return Fail();
    } else if (::fchmod(m_fd, static_cast<mode_t>(mode)) != 0) {
        return Fail();
    }
    return true;
}

bool CFileReplacement::Write(const void* data, std::size_t size)
{
    if (m_fd < 0 || m_error != 0)
        return m_error != 0 ? false : (m_error = EBADF, false);
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail();
        }
        // One write call may take fewer bytes than asked, so the loop goes on from where it
        // stopped.
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool CFileReplacement::Commit()
{
    if (m_fd < 0 || m_error != 0)
        return m_error != 0 ? false : (m_error = EBADF, false);
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (::fsync(m_fd) != 0)
        return Fail();
    // The member is cleared before close, so Discard cannot close the same number again after it
    // has been given to another file.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return Fail();
    if (::rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0)
        return Fail();
    // An empty name tells Discard that nothing is left to unlink. After a failed rename the name
    // stays, and the destructor removes the temporary.
    m_strTemp.clear();
    return true;
}

void CFileReplacement::Discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_strTemp.empty())
        ::unlink(m_strTemp.c_str());
    m_strTemp.clear();
}

bool CFileReplacement::WriteFile(const std::string& target, const void* data, std::size_t size, int mode, int* error)
{
    CFileReplacement file(target);
    const bool ok = file.Begin(mode) && file.Write(data, size) && file.Commit();
    if (error)
        *error = ok ? 0 : file.Error();
    return ok;
}
